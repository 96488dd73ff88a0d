#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <limits>
#include <map>
#include <set>

#include "report/list_pages.h"
#include "report/record_pages.h"
#include "tests/qt_print.h"

namespace {

// A lot of 500 by plan II 1.0 (Ac 1, Re 2), its numbers 20, 40, ... and a lot's texts.
records::InspectedDraw Lot(int sampleCount) {
    records::InspectedDraw lot;
    lot.record.number = 42;
    lot.record.hash = QStringLiteral("0123456789abcdef") + QString(48, QLatin1Char('f'));
    records::Draw& draw = lot.record.draw;
    draw.drawnAt = QDateTime(QDate(2026, 12, 20), QTime(13, 57, 57), QTimeZone(9 * 3600));
    draw.lotSize = 32736;
    draw.sampleCount = sampleCount;
    for (int k = 1; k <= sampleCount; ++k) draw.sample.push_back(static_cast<std::int16_t>(k * 32));
    draw.plan =
        records::Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
    draw.lot = records::Lot{QStringLiteral("A-100 ハウジング"), QStringLiteral("L-2026-1220-07"),
                            QStringLiteral("佐藤")};
    return lot;
}

// The newest result of `lot`: these of its numbers marked, rejected by its plan.
records::ResultRecord Rejected(const records::InspectedDraw& lot,
                               std::vector<std::int16_t> marked) {
    records::ResultRecord result;
    result.number = 43;
    result.result.drawNumber = 42;
    result.result.judgedAt = lot.record.draw.drawnAt;
    result.result.nonconforming = static_cast<int>(marked.size());
    result.result.marked = std::move(marked);
    result.result.verdict = records::Verdict::kReject;
    result.result.judgedBy = lot.record.draw.plan;
    return result;
}

class SheetTest : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override {
        GTEST_SKIP() << "the pages are read back with Linux's pdftotext";
    }
#endif
    // The text of `page` (0: all of them), as pdftotext reads it.
    QString Text(const records::InspectedDraw& lot, int page = 0) {
        const QString pdf = folder_.filePath(QStringLiteral("sheet.pdf"));
        const auto saved = report::SaveRecord(pdf, lot, report::Format::kPdf);
        EXPECT_TRUE(saved) << (saved ? QString() : saved.error()).toStdString();
        QStringList arguments{QStringLiteral("-raw")};
        if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    int Pages(const records::InspectedDraw& lot) {
        int pages = 0;
        while (!Text(lot, pages + 1).trimmed().isEmpty()) ++pages;
        return pages;
    }
    // The drawn numbers as the rows print them, in order: every whole number between the first
    // row and the result block that is not a row's ordinal.
    static std::vector<int> Numbers(const QString& text) {
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
        std::vector<int> numbers;
        bool inRows = false;
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString next = words.value(i + 1);
            if (next == QStringLiteral("個目")) inRows = true;
            if (words[i].startsWith(QStringLiteral("不適合品数"))) inRows = false;
            if (words[i].startsWith(QStringLiteral("記録番号")))
                inRows = false;  // a later page's head
            bool number = false;
            const int value = words[i].toInt(&number);
            if (inRows && number && next != QStringLiteral("個目")) numbers.push_back(value);
        }
        return numbers;
    }

    QTemporaryDir folder_;
};

TEST_F(SheetTest, TheHeadingTheNumbersAndTheBlankResultBlockOfOnePage) {
    const records::InspectedDraw lot = Lot(23);
    const QString text = Text(lot);
    for (const char* line :
         {"抜き取り検査", "記録番号 42", "抽出日時：2026-12-20 13:57:57 +09:00", "最大数 N：32736",
          "抜き取り数 n：23", "合格判定個数 Ac 1", "不合格判定個数 Re 2", "品目：A-100 ハウジング",
          "ロット番号：L-2026-1220-07", "検査者：佐藤", "判定 合格・不合格",
          "記録番号 42 SHA-256 0123456789abcdef", "1 / 1",
          // the plan's OC curve, with its figures, and the chart's own axes
          "OC 曲線（なみ検査 n=23 Ac=1）：AQL 1.0 % で合格の確率 Pa = 97.8 %", "不適合品率（%）",
          "合格の確率 Pa"}) {
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(line).simplified()))
            << line << "\n"
            << text;
    }
    EXPECT_LT(text.indexOf(QStringLiteral("Ac 1")), text.indexOf(QStringLiteral("Re 2")));
    EXPECT_LT(text.indexOf(QStringLiteral("N：32736")), text.indexOf(QStringLiteral("n：23")));
    std::vector<int> expected;
    for (const std::int16_t number : lot.record.draw.sample) expected.push_back(number);
    EXPECT_EQ(Numbers(text), expected);
}

// A result fills the block in and puts its entry's hash in the footer; a thousand numbers run
// over pages numbered "k / pages", every number once, in order, the last row too.
TEST_F(SheetTest, AResultFillsTheBlockAndEveryNumberOfManyPagesIsPrinted) {
    records::InspectedDraw lot = Lot(1000);
    records::ResultRecord result = Rejected(lot, {64, 32000});
    result.hash = QStringLiteral("fedcba9876543210") + QString(48, QLatin1Char('0'));
    result.result.lot.inspector = QStringLiteral("鈴木");
    result.result.remark = QStringLiteral("傷あり");
    lot.newestResult = result;
    const int pages = Pages(lot);
    ASSERT_GE(pages, 3);
    std::vector<int> numbers;
    for (int page = 1; page <= pages; ++page) {
        const QString text = Text(lot, page);
        EXPECT_TRUE(text.contains(QStringLiteral("%1 / %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("検査結果 記録番号 43 SHA-256 fedcba9876543210")))
            << text;
        const std::vector<int> here = Numbers(text);
        numbers.insert(numbers.end(), here.begin(), here.end());
    }
    std::vector<int> expected;
    for (const std::int16_t number : lot.record.draw.sample) expected.push_back(number);
    EXPECT_EQ(numbers, expected);
    const QString last = Text(lot, pages).simplified();
    for (const char* line : {"不適合品数 2 個", "判定 不合格（Ac 1、Re 2）", "検査者 鈴木",
                             "日付 2026-12-20", "不適合品：64 32000", "備考：傷あり"}) {
        EXPECT_TRUE(last.contains(QString::fromUtf8(line))) << line << "\n" << last.toStdString();
    }
}

// However the rows fall, the result block (a long list of marks, a long remark) never runs into
// the footer: on every page each word above the footer's line ends before that line begins.
TEST_F(SheetTest, TheResultBlockNeverRunsIntoTheFooter) {
    for (const int sampleCount : {200, 250, 300, 315, 330, 345, 360, 400, 500}) {
        records::InspectedDraw lot = Lot(sampleCount);
        std::vector<std::int16_t> marked;
        for (int k = 0; k < sampleCount; k += 2) marked.push_back(lot.record.draw.sample[k]);
        records::ResultRecord result = Rejected(lot, std::move(marked));
        result.result.remark = QString(90, QChar(0x50B7));  // 傷
        lot.newestResult = result;
        const QString pdf = folder_.filePath(QStringLiteral("block.pdf"));
        const auto saved = report::SaveRecord(pdf, lot, report::Format::kPdf);
        ASSERT_TRUE(saved) << (saved ? QString() : saved.error()).toStdString();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const QRegularExpression word(
            QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)<"));
        const QStringList pages = words.split(QStringLiteral("<page"));
        ASSERT_GT(pages.size(), 2) << sampleCount;
        bool blockSeen = false;
        for (qsizetype page = 1; page < pages.size(); ++page) {
            double footerTop = 0;
            std::vector<std::pair<double, double>> spans;  // yMin, yMax of every word
            for (auto match = word.globalMatch(pages[page]); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                const double top = found.captured(1).toDouble();
                if (found.captured(3) == QLatin1String("SHA-256")) footerTop = top;
                if (found.captured(3).startsWith(QStringLiteral("不適合品数"))) blockSeen = true;
                spans.emplace_back(top, found.captured(2).toDouble());
            }
            ASSERT_GT(footerTop, 0) << sampleCount << ": page " << page << " has no footer";
            for (const auto& [top, bottom] : spans) {
                if (top < footerTop - 1) {
                    EXPECT_LE(bottom, footerTop) << sampleCount << ": page " << page;
                }
            }
        }
        EXPECT_TRUE(blockSeen) << sampleCount;
    }
}

// The box beside a number is ticked where the newest result marked that number, and nowhere
// else: read off the printed page, the numbers' places by pdftotext and the boxes' ink by
// pdftoppm. Each box stands right against its own number, whatever the number's width.
TEST_F(SheetTest, TicksTheBoxesOfTheMarkedNumbersOnly) {
    records::InspectedDraw lot = Lot(23);  // 32, 64, ..., 736
    lot.newestResult = Rejected(lot, {64, 320});
    const QString pdf = folder_.filePath(QStringLiteral("ticked.pdf"));
    const auto saved = report::SaveRecord(pdf, lot, report::Format::kPdf);
    ASSERT_TRUE(saved) << (saved ? QString() : saved.error()).toStdString();
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    const QString words = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"}));
    constexpr double kScale = 2;  // pdftoppm at 144 dpi, the words in points of 1/72 inch
    run(QStringLiteral("pdftoppm"), {"-r", "144", "-gray", "-f", "1", "-singlefile", pdf,
                                     folder_.filePath(QStringLiteral("page"))});
    const QImage page(folder_.filePath(QStringLiteral("page.pgm")));
    ASSERT_FALSE(page.isNull());

    struct Word {
        int number;
        QRectF box;
    };
    std::vector<Word> placed;
    const QRegularExpression word(QStringLiteral(
        "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([0-9]+)<"));
    const std::set<int> sample = [&] {
        std::set<int> numbers;
        for (const std::int16_t n : lot.record.draw.sample) numbers.insert(n);
        return numbers;
    }();
    // The rows end where the result block begins, which lists the marked numbers again.
    const QRegularExpressionMatch block =
        QRegularExpression(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>不適合品")).match(words);
    ASSERT_TRUE(block.hasMatch()) << words.toStdString();
    const double rowsEnd = block.captured(1).toDouble();
    for (auto match = word.globalMatch(words); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const int number = found.captured(5).toInt();
        if (!sample.contains(number) || found.captured(2).toDouble() >= rowsEnd) continue;
        const QRectF text(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                          QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()));
        placed.push_back({number, text});
    }
    ASSERT_EQ(placed.size(), sample.size()) << words.toStdString();
    const double mm = 72 / 25.4;
    std::map<int, int> ink;  // dark pixels in each number's box
    for (const Word& each : placed) {
        const double right = each.box.left() - 1.5 * mm;
        const QRectF box(right - each.box.height(), each.box.top(), each.box.height() * 0.9,
                         each.box.height());
        int dark = 0;
        for (int y = int(box.top() * kScale); y < int(box.bottom() * kScale); ++y) {
            for (int x = int(box.left() * kScale); x < int(box.right() * kScale); ++x)
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
        ink[each.number] = dark;
        EXPECT_GT(dark, 0) << "no box right against " << each.number;
    }
    int leastTicked = std::numeric_limits<int>::max();
    int mostBlank = 0;
    for (const auto& [number, dark] : ink) {
        if (number == 64 || number == 320) {
            leastTicked = std::min(leastTicked, dark);
        } else {
            mostBlank = std::max(mostBlank, dark);
        }
    }
    EXPECT_GT(mostBlank, 0) << "no box found beside the numbers";
    EXPECT_GT(leastTicked, mostBlank + mostBlank / 4) << "ticked and blank boxes look alike";
}

// A lot of classes prints each class's plan with the items it judges, and a count and verdict for
// each class beside the lot's; blank to fill in until a result is recorded.
TEST_F(SheetTest, PrintsEachClassItsItemsAndItsVerdict) {
    records::InspectedDraw lot = Lot(5);
    records::Draw& draw = lot.record.draw;
    draw.plan =
        records::Plan{QStringLiteral("II"), {}, QStringLiteral("L"), std::nullopt, std::nullopt};
    draw.classes = {
        {QStringLiteral("重欠点"),
         records::Plan{QStringLiteral("II"), QStringLiteral("0.65"), QStringLiteral("B"), 0, 1},
         5,
         {}},
        {QStringLiteral("外観"),
         records::Plan{QStringLiteral("II"), QStringLiteral("25"), QStringLiteral("A"), 1, 2,
                       core::Severity::kTightened, core::Measure::kNonconformities},
         2,
         {64, 128}}};
    // Compared without blanks: pdftotext may read a wrapped line's end as one.
    const auto unblanked = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\s")));
    };
    QString text = unblanked(Text(lot));
    for (const char* line : {"区分 重欠点：なみ検査・AQL 0.65・サンプル文字 B・n 5・Ac 0・Re 1 "
                             "判定する番号：抜き取ったすべて",
                             "区分 外観：きつい検査・AQL 25・サンプル文字 A・n 2・Ac 1・Re 2・100 "
                             "アイテム当たり不適合数 "
                             "判定する番号：64 128",
                             "区分ごとの数 重欠点 ＿＿ 個 合格・不合格 外観 ＿＿ 個 合格・不合格",
                             "ロットの判定 合格・不合格（すべての区分が合格のとき合格）"}) {
        EXPECT_TRUE(text.contains(unblanked(QString::fromUtf8(line)))) << line << "\n"
                                                                       << text.toStdString();
    }
    records::ResultRecord result;
    result.number = 43;
    result.result.drawNumber = 42;
    result.result.judgedAt = draw.drawnAt;
    result.result.counts = {{QStringLiteral("重欠点"), 0, true},
                            {QStringLiteral("外観"), 3, false}};
    result.result.nonconforming = 3;
    result.result.verdict = records::Verdict::kReject;
    result.result.lot.inspector = QStringLiteral("鈴木");
    lot.newestResult = result;
    text = unblanked(Text(lot));
    for (const char* line :
         {"区分ごとの数 重欠点 0 個 合格（Ac 0、Re 1） 外観 3 個 不合格（Ac 1、Re 2）",
          "ロットの判定 不合格 検査者 鈴木 日付 2026-12-20"}) {
        EXPECT_TRUE(text.contains(unblanked(QString::fromUtf8(line)))) << line << "\n"
                                                                       << text.toStdString();
    }
}

// A double plan's first sample: its plan in both stages, a blank block that may ask for the
// second, and the curve of both stages; its second sample, judged on the count of both.
TEST_F(SheetTest, PrintsBothStagesOfADoublePlan) {
    records::InspectedDraw lot = Lot(32);
    records::Plan& plan = *lot.record.draw.plan;
    plan.acceptance = 0;
    plan.acceptance2 = 1;
    plan.rejection2 = 2;
    const auto unblanked = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\s")));
    };
    QString text = unblanked(Text(lot));
    for (const char* line :
         {"AQL 1.0・2 回抜取方式：第 1 サンプル Ac1 0 Re1 2・2 つのサンプルの累計 "
          "Ac2 1 Re2 2",
          "判定 合格・不合格・第 2 サンプルへ", "OC 曲線（なみ検査 n1=n2=32 Ac1=0 Re1=2 Ac2=1）"}) {
        EXPECT_TRUE(text.contains(unblanked(QString::fromUtf8(line)))) << line << "\n"
                                                                       << text.toStdString();
    }
    lot.record.number = 44;
    lot.record.draw.secondOf = 42;
    records::ResultRecord result = Rejected(lot, {64});
    result.result.drawNumber = 44;
    result.result.firstCount = 1;
    lot.newestResult = result;
    text = unblanked(Text(lot));
    for (const char* line : {"記録番号 42 の第 2 サンプル（第 1 サンプルの残りから）",
                             "不適合品数 1 個 判定 不合格（第 1 サンプルと合わせて 2 個、Ac2 1、"
                             "Re2 2）"}) {
        EXPECT_TRUE(text.contains(unblanked(QString::fromUtf8(line)))) << line << "\n"
                                                                       << text.toStdString();
    }
}

// The item's inspection items, a row each to fill in, in the result block with their headings.
TEST_F(SheetTest, PrintsTheItemsInspectionItemsAsRowsToFillIn) {
    records::InspectedDraw lot = Lot(23);
    lot.inspections = {
        {QStringLiteral("外径"), QStringLiteral("φ12.0±0.1"), QStringLiteral("マイクロメータ")},
        {QStringLiteral("外観"), QStringLiteral("傷・打痕なし"), {}}};
    const QString text = Text(lot);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.simplified();
    const qsizetype heading =
        lines.indexOf(QStringLiteral("検査項目 規格・公差 測定器 測定値 合否"));
    ASSERT_GE(heading, 0) << text.toStdString();
    EXPECT_EQ(lines.value(heading + 1), QStringLiteral("外径 φ12.0±0.1 マイクロメータ"));
    EXPECT_EQ(lines.value(heading + 2), QStringLiteral("外観 傷・打痕なし"));
    // After the result's own line, on the one page.
    EXPECT_GT(heading, lines.indexOf(QRegularExpression(QStringLiteral("^不適合品数"))));
    EXPECT_EQ(Pages(lot), 1);
}

// Each signature of the result in its block, with its meaning, name, account, date and time;
// a blank 承認者 to sign by hand until one approves it, on the blank sheet too.
TEST_F(SheetTest, PrintsEachSignatureAndABlankApproverUntilOneApproves) {
    records::InspectedDraw lot = Lot(23);
    EXPECT_TRUE(Text(lot).simplified().contains(QStringLiteral("承認者 ＿＿＿＿＿＿ 日付")));
    lot.newestResult = Rejected(lot, {5});
    const auto signature = [&](qint64 number, records::Meaning meaning, const char* name,
                               const char* account) {
        records::SignatureRecord entry;
        entry.number = number;
        entry.signature.entryNumber = 43;
        entry.signature.meaning = meaning;
        entry.signature.name = QString::fromUtf8(name);
        entry.signature.signer = QString::fromUtf8(account);
        entry.signature.signedAt = lot.record.draw.drawnAt.addSecs(600);
        return entry;
    };
    lot.signatures = {signature(44, records::Meaning::kPerformed, "佐藤 一郎", "1000 sato")};
    QString text = Text(lot).simplified();
    EXPECT_TRUE(text.contains(
        QStringLiteral("実施 佐藤 一郎（1000 sato） 2026-12-20 14:07:57 +09:00 署名の記録番号 44")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("承認者 ＿＿＿＿＿＿ 日付"))) << text.toStdString();
    lot.signatures.push_back(
        signature(45, records::Meaning::kApproved, "鈴木 花子", "1001 suzuki"));
    text = Text(lot).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "承認 鈴木 花子（1001 suzuki） 2026-12-20 14:07:57 +09:00 署名の記録番号 45")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("承認者 ＿"))) << text.toStdString();
    EXPECT_EQ(Pages(lot), 1);
}

// Two hundred numbers: the result block and its seal box still close the numbers on page 1,
// where they fit, and the OC curve's copy heads page 2; the plan's line breaks only between its
// phrases.
TEST_F(SheetTest, KeepsTheResultBlockWithTheNumbersWhereItFits) {
    records::InspectedDraw lot = Lot(200);
    lot.record.draw.plan =
        records::Plan{QStringLiteral("II"), QStringLiteral("0.65"), QStringLiteral("L"), 3, 4};
    ASSERT_EQ(Pages(lot), 2);
    const QString first = Text(lot, 1);
    const QString second = Text(lot, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("不適合品数"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("印")));
    EXPECT_FALSE(first.contains(QStringLiteral("OC 曲線")));
    EXPECT_TRUE(second.contains(QStringLiteral("OC 曲線"))) << second.toStdString();
    for (const QString& phrase :
         {QStringLiteral("合格判定個数 Ac 3"), QStringLiteral("不合格判定個数 Re 4")}) {
        EXPECT_TRUE(first.contains(phrase)) << phrase.toStdString() << " broken in\n"
                                            << first.toStdString();
    }
}

// A day's list on paper: a row a lot, its severity and verdict in full with each class's count,
// and each decision with who made it and why.
TEST_F(SheetTest, PrintsAListOfLotsAndDecisionsInFull) {
    records::InspectedDraw tightened = Lot(3);
    tightened.record.draw.plan->severity = core::Severity::kTightened;
    tightened.newestResult = Rejected(tightened, {64, 96});
    tightened.newestResult->result.lot.inspector = QStringLiteral("鈴木");
    records::DecisionRecord decided;
    decided.number = 44;
    decided.decision =
        records::SchemeDecision{tightened.record.draw.drawnAt, QStringLiteral("A-100 ハウジング"),
                                QStringLiteral("II"),          QStringLiteral("1.0"),
                                core::Decision::kTighten,      QStringLiteral("品質課 田中"),
                                QStringLiteral("顧客の指定")};
    const QString pdf = folder_.filePath(QStringLiteral("list.pdf"));
    {
        QPdfWriter writer(pdf);
        report::PrepareA4(writer);
        report::PaintList(writer, QStringLiteral("履歴　2026-12-20"), {decided, tightened});
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput())
                             .remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* expected :
         {"履歴2026-12-20", "記録番号日時品目ロット番号検査判定検査者・理由",
          "442026-12-2013:57A-100ハウジングII1.0判断：きつい検査を指定品質課田中：顧客の指定",
          "422026-12-2013:57A-100ハウジングL-2026-1220-07きつい検査II1.0不合格（不適合2）",
          "1ページ"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
    EXPECT_LT(text.indexOf(QStringLiteral("判断：")), text.indexOf(QStringLiteral("不合格")));
}

}  // namespace
