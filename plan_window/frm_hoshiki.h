#pragma once

// The sampling-plan window: from the lot size, the inspection level and, if chosen, the AQL, it
// answers with the sample size code letter, the sample size and the acceptance and rejection
// numbers of single sampling under normal inspection (JIS Z 9015-1), in a plain sentence that
// follows every change. "この抜き取り数を使う" (Enter) accepts the window with N and n for the
// input window's fields, unless the plan cannot be drawn by this tool: the reason then stands
// in the window instead. The lot's 品目, ロット番号 and 検査者 go with the plan into the draw's
// record; 品目 and 検査者 are offered again for the next lot.

#include <QDialog>
#include <optional>

#include "core/sampling_plan.h"
#include "records/draw_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmHoshiki final : public QDialog {
    Q_OBJECT

public:
    // The lot size is prefilled from the input window's field when it holds one.
    FrmHoshiki(const QString& lotSizeText, QWidget* parent);
    FrmHoshiki(const FrmHoshiki&) = delete;
    FrmHoshiki& operator=(const FrmHoshiki&) = delete;

    // What the window was accepted with.
    struct Choice {
        QString lotSize;
        QString sampleCount;
        records::Plan plan;
        records::Lot lot;
    };
    const std::optional<Choice>& Chosen() const { return chosen_; }

    QLineEdit* TxtHinmoku;
    QLineEdit* TxtRottoBango;
    QLineEdit* TxtKensasha;
    QLineEdit* TxtRotto;
    QComboBox* CboSuijun;
    QComboBox* CboAql;
    QLabel* LabelMoji;
    QLabel* LabelOokisa;
    QLabel* LabelAc;
    QLabel* LabelRe;
    QLabel* LabelKotae;
    QLabel* LabelRiyuu;
    QPushButton* CmdTsukau;

private:
    void CreateControls();
    void ConnectEvents();

    void Form_Load(const QString& lotSizeText);
    void TxtRotto_Change();
    void CboSuijun_Click();
    void CboAql_Click();
    void CmdTsukau_Click();

    void Answer();  // the plan of what the window holds now, in words and figures
    // The lot's texts as they are kept, or nothing after saying in the window which cannot be.
    std::optional<records::Lot> LotTexts();

    std::optional<Choice> usable_;  // the plan shown, when this tool can draw it
    std::optional<Choice> chosen_;
};
