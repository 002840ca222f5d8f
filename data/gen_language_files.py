#!/usr/bin/env python3
"""Writes the language files in files/ from lang_texts.txt.

lang_texts.txt has one key a line: key|English|Chinese (PRC)|Chinese (Taiwan)|
French|Spanish|Russian|Japanese|Portuguese (Brazil)|Korean|Polish.
Run it after editing lang_texts.txt and commit both.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "files"

# Column order of lang_texts.txt and, per language: id, display-name key,
# display name, font name, character set.
LANGS = [
    ("1033", "Lang_Word_EN", "English", "DejaVu Sans", "0"),
    ("2052", "Lang_Word_CN", "简体中文", "Noto Sans CJK SC", "134"),
    ("1028", "Lang_Word_TW", "繁體中文", "Noto Sans CJK TC", "136"),
    ("1036", "Lang_Word_Fy", "Français", "DejaVu Sans", "0"),
    ("1034", "Lang_Word_ES", "Español", "DejaVu Sans", "0"),
    ("1049", "Lang_Word_RU", "Русский", "DejaVu Sans", "204"),
    ("1041", "Lang_Word_JP", "日本語", "Noto Sans CJK JP", "128"),
    ("1046", "Lang_Word_PT", "Português (Brasil)", "DejaVu Sans", "0"),
    ("1042", "Lang_Word_HY", "한국어", "Noto Sans CJK KR", "129"),
    ("1045", "Lang_Word_Bl", "Polski", "DejaVu Sans", "238"),
]
# The program's own order of the ten languages (combo box, "List").
ORDER = ["2052", "1033", "1028", "1036", "1034", "1049", "1041", "1046", "1042", "1045"]


def value(text):
    # Values are trimmed when read; quotes keep a leading or trailing blank.
    if text != text.strip() or (len(text) >= 2 and text[0] == text[-1] and text[0] in "\"'"):
        return '"' + text + '"'
    return text


def write(name, sections):
    lines = []
    for section, pairs in sections:
        if lines:
            lines.append("")
        lines.append("[%s]" % section)
        seen = set()
        for key, text in pairs:
            assert key.lower() not in seen, "duplicate key %s in %s" % (key, name)
            assert "\n" not in text and "\r" not in text
            seen.add(key.lower())
            lines.append("%s=%s" % (key, value(text)))
    (OUT / name).write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")


def printer_list():
    """The models the plain installation offers: every model of the catalogue's
    feature lists, except the names that editions give to catalogue models."""
    aliases = set()
    models = set()
    for line in (HERE.parent / "catalog" / "ModelCatalog.dat").read_text(encoding="utf-8").splitlines():
        cells = line.split("\t")
        if cells[0] == "typed" and cells[2] != cells[3]:
            aliases.add(cells[2])
        elif cells[0] == "const" and cells[2] == "aliasEdition":
            aliases.add(cells[3])
        elif cells[0] == "list":
            models.update(m for m in cells[2].split(",") if m)
    return ",".join(sorted(models - aliases, key=str.lower))


def main():
    rows = []
    for n, line in enumerate((HERE / "lang_texts.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("|")
        assert len(cells) == 1 + len(LANGS), "line %d: %d cells" % (n, len(cells))
        assert all(c.strip() for c in cells), "line %d: empty text" % n
        rows.append(cells)

    by_id = {l[0]: l for l in LANGS}
    names = ",".join(by_id[i][2] for i in ORDER)
    for col, (lid, _, _, font, charset) in enumerate(LANGS, 1):
        pairs = [(r[0], r[col]) for r in rows]
        pairs += [
            ("cbbLanguageList", names),
            ("LanguageIDList", ",".join(ORDER)),
            ("_FontName", font),
            ("_FontSize", "9"),
            ("_FontCharset", charset),
        ]
        write("UtilityLanguage_%s.ini" % lid, [(lid, pairs)])

    glob = [(by_id[i][1], by_id[i][2]) for i in ORDER]
    glob += [("_PrinterList", printer_list()), ("_2_PrinterList", "")]
    glob += [("_Version", "1.0.0"), ("_NoAbout", "0"), ("_AppTitle", "Lablyn"), ("AboutName", "Lablyn")]
    collect = [
        ("List", ",".join(ORDER)),
        ("DefaultLanguageID", "1033"),
        ("DefaultLanguageName", "English"),
    ]
    write("UtilityLanguage.ini", [("Global", glob), ("LanguageCollect", collect)])


if __name__ == "__main__":
    main()
