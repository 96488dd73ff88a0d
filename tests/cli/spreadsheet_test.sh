#!/usr/bin/env bash
# The CSV files as a user opens them: LibreOffice's import (UTF-8, Japanese, special numbers
# detected) reads the times as date-times and the texts as the texts given; Python's csv reads
# every row.
#   spreadsheet_test.sh PROGRAM
set -euo pipefail
draw=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TZ=Asia/Tokyo
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }

marks=$("$draw" --level II --aql 1.0 --item "A-100, ハウジング" --lot "=L7" --inspector 佐藤 300 |
    sed -n '2p;5p' | paste -sd,)
"$draw" --result 1 --nonconforming "$marks" >/dev/null 2>&1
"$draw" 100 5 >/dev/null 2>&1
"$draw" --show 1 --csv >"$work/record.csv"
"$draw" --list --csv >"$work/lots.csv"
drawn_at=$(sed -n '1s/^[^\t]*\t\([^\t]*\).*/\1/p' <("$draw" --show 1))

timeout 300 soffice --headless "-env:UserInstallation=file://$work/office" \
    --infilter=CSV:44,34,76,1,,1041,false,true --convert-to fods --outdir "$work" \
    "$work/record.csv" "$work/lots.csv" >"$work/soffice.log" 2>&1 ||
    fail "LibreOffice did not convert the files: $(cat "$work/soffice.log")"

python3 - "$work" "$marks" "${drawn_at:0:19}" <<'PY' || fail "the spreadsheet does not read as written"
import csv, sys
import xml.etree.ElementTree as ET

work, marks, drawn_at = sys.argv[1], {int(m) for m in sys.argv[2].split(",")}, sys.argv[3]
ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
O = "{%s}" % ns["office"]
T = "{%s}" % ns["table"]

def sheet(name):
    """Each row as (type, value) cells, as LibreOffice typed them."""
    rows = []
    for row in ET.parse(f"{work}/{name}.fods").iter(T + "table-row"):
        cells = []
        for cell in row.findall("table:table-cell", ns):
            kind = cell.get(O + "value-type")
            value = (cell.get(O + "date-value") if kind == "date" else cell.get(O + "value")
                     if kind == "float" else
                     "".join("".join(p.itertext()) for p in cell.findall("text:p", ns)))
            cells += [(kind, value)] * int(cell.get(T + "number-columns-repeated", "1"))
        if any(kind for kind, _ in cells):
            rows.append(cells)
    return rows

def records(name):
    with open(f"{work}/{name}.csv", encoding="utf-8-sig", newline="") as f:
        return list(csv.DictReader(f))

rows = records("record")
assert len(rows) == 50, len(rows)
header = [value for _, value in sheet("record")[0]]
cells = sheet("record")[1:]
assert len(cells) == 50, len(cells)
for row, read in zip(rows, cells):
    cell = dict(zip(header, read))
    assert cell["抽出日時"] == ("date", drawn_at), cell["抽出日時"]
    assert cell["UTC との差"] == ("string", "UTC+09:00"), cell["UTC との差"]
    assert cell["品目"] == ("string", "A-100, ハウジング"), cell["品目"]
    assert cell["ロット番号"] == ("string", "'=L7"), cell["ロット番号"]  # never a formula
    assert cell["検査者"] == ("string", "佐藤"), cell["検査者"]
    assert cell["最大数"] == ("float", "300") and cell["抜き取り数"] == ("float", "50")
    assert (cell["検査水準"], cell["AQL"], cell["サンプル文字"]) == \
        (("string", "II"), ("float", "1"), ("string", "H")), (cell["検査水準"], cell["AQL"])
    assert (cell["Ac"], cell["Re"]) == (("float", "1"), ("float", "2")), (cell["Ac"], cell["Re"])
    number = int(cell["番号"][1])
    assert cell["不適合"] == ("float", "1" if number in marks else "0"), (number, cell["不適合"])
    assert row["ハッシュ"] == cell["ハッシュ"][1] and len(row["ハッシュ"]) == 64
assert sum(row["不適合"] == "1" for row in rows) == 2

lots = records("lots")
assert [row["記録番号"] for row in lots] == ["3", "1"], lots
header = [value for _, value in sheet("lots")[0]]
first = [dict(zip(header, read)) for read in sheet("lots")[1:]]
assert first[1]["抽出日時"] == ("date", drawn_at), first[1]
assert first[1]["判定"][1] == "不合格" and first[1]["不適合品数"] == ("float", "2"), first[1]
assert first[0]["判定"][1] == "未判定", first[0]
PY
echo "spreadsheets: LibreOffice reads the record's and the lot list's times as dates, every cell as written"
