#pragma once

// The inspection result window: the drawn numbers in the grid's look, where the inspector marks
// each nonconforming item (a click, Space or Enter on the current cell; a marked cell shows ✕),
// or types their count d where items are not told apart. The verdict follows each change: by the
// draw's plan, 合格 when d ≤ Ac and 不合格 when d ≥ Re, never typed; a draw without such a plan
// takes the inspector's own judgement. 記録 (Enter outside the grid) appends the result to the
// record, and 不適合品なし records a lot without a nonconforming item in one step; a draw that has
// results already takes a correction, which needs its reason. The lot's texts the draw lacks can be
// completed here. A lot of classes of defect takes a count for each class, judged by the class's
// own plan, the lot accepted only when every class is; a plan counting nonconformities takes
// their count, which marks (items with one or more) never set. A double plan's first sample may
// ask for the second; the second is judged on the count of both.

#include <QDialog>
#include <optional>
#include <set>
#include <vector>

#include "records/record_store.h"
#include "ui/platform.h"

class FlexGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmKekka final : public QDialog {
    Q_OBJECT

public:
    FrmKekka(const ui::Platform& platform, records::DrawRecord draw, QWidget* parent);
    FrmKekka(const FrmKekka&) = delete;
    FrmKekka& operator=(const FrmKekka&) = delete;

    // What was recorded, once the window was accepted.
    const std::optional<records::ResultRecord>& Recorded() const { return recorded_; }

    FlexGrid* FGkensa;
    QLineEdit* TxtFutekigou;           // d; with classes, the sum of theirs
    std::vector<QLineEdit*> TxtKubun;  // each class's d, in the draw's order
    QRadioButton* OptGoukaku;
    QRadioButton* OptFugoukaku;
    QLineEdit* TxtHinmoku;
    QLineEdit* TxtRottoBango;
    QLineEdit* TxtKensasha;
    QLineEdit* TxtBikou;
    QLineEdit* TxtTeisei;
    QLabel* LabelHantei;
    QLabel* LabelRireki;
    QLabel* LabelRiyuu;
    QPushButton* CmdKiroku;
    QPushButton* CmdNashi;  // 不適合品なし: d = 0, recorded in one step

private:
    void CreateControls();
    void ConnectEvents();

    void Form_Load();
    void FGkensa_Click();
    void FGkensa_KeyPress(int& keyAscii);
    void TxtFutekigou_Change();
    void CmdKiroku_Click();
    void CmdNashi_Click();

    void ToggleCurrentCell();
    void ShowMark(std::int16_t number);
    void Judge();  // d and the verdict of what the window holds now
    std::optional<int> Nonconforming() const;
    std::optional<int> ClassCount(std::size_t index) const;
    // Marks are the count only of nonconforming items of a lot's one plan.
    bool MarksCount() const;
    QString ClassesVerdict()
        const;  // each class's count and verdict, and the lot's; empty until all
    std::optional<records::Result> ResultOfTheWindow();  // or nothing, the reason in LabelRiyuu

    ui::Platform platform_;
    records::DrawRecord draw_;
    // Of a double plan's second sample: the first's count, which the verdict adds d to.
    std::optional<int> firstCount_;
    std::vector<records::ResultRecord> earlier_;
    std::set<std::int16_t> marked_;
    QString typedBeforeMarks_;  // the count typed before the first mark, back when the last goes
    std::optional<records::ResultRecord> recorded_;
};
