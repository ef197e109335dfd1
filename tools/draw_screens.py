#!/usr/bin/env python3
"""Draws every stored screen of the screen library QLRY and writes the library
file (share/quillory/QLRY.screens) in the form that the library writer gives,
so that loading it and writing it back changes nothing.

    tools/draw_screens.py [OUTPUT]

The pictures leave alone every cell that the programs write into; the comment
above each screen says which cells those are.
"""
import os
import sys

ROWS, COLS = 25, 80
HERE = os.path.dirname(os.path.abspath(__file__))


def read_programs(path):
    """The label programs of programs.list, in order: dicts of the entries' keywords
    ("program", "folder", "file-type", "menu", "man", "summary")."""
    programs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            keyword, _, value = line.partition(" ")
            if keyword == "program":
                programs.append({"program": value})
            elif not programs:
                raise ValueError(f"{path}:{number}: {keyword} before the first program")
            else:
                programs[-1][keyword] = value.strip()
    return programs


PROGRAMS = read_programs(os.path.join(HERE, "..", "programs.list"))

# Colour keys of the file, in the order COLOURS lists them.
PALETTE = [
    ("w", (15, 0)),  # text on black
    ("d", (7, 0)),  # quiet text: rulers, line numbers, captions
    ("y", (14, 0)),  # file screens
    ("r", (15, 4)),  # menu items, question boxes, printer notices
    ("h", (0, 15)),  # highlights and key caps
    ("b", (15, 1)),  # title bars, the label header
    ("c", (14, 1)),  # accents on blue
    ("g", (15, 2)),  # the printer line
    ("o", (14, 4)),  # accents on red
]
KEY = {colours: key for key, colours in PALETTE}

TEXT_ON_BLACK = (15, 0)
QUIET = (7, 0)
FILE_TEXT = (14, 0)
ITEM = (15, 4)
HIGHLIGHT = (0, 15)
BAR = (15, 1)
BAR_ACCENT = (14, 1)
PRINTER_LINE = (15, 2)
RED_ACCENT = (14, 4)

SINGLE = "┌┐└┘─│"
DOUBLE = "╔╗╚╝═║"

# The glyphs of codes 1 to 31 that the pictures use; the rest is plain code
# page 437.
LOW_GLYPHS = {"►": 16, "◄": 17, "↑": 24, "↓": 25, "→": 26, "←": 27, "▲": 30, "▼": 31, "•": 7}


def check_glyph(ch):
    if ch in LOW_GLYPHS or " " <= ch <= "~":
        return
    code = ch.encode("cp437")[0]  # raises for a character outside the set
    if code == 255:
        raise ValueError("code 255 looks like a blank")


class Screen:
    def __init__(self, name, comment, colours=TEXT_ON_BLACK):
        self.name = name
        self.comment = comment
        self.ch = [[" "] * COLS for _ in range(ROWS)]
        self.co = [[colours] * COLS for _ in range(ROWS)]
        self.free = []  # (r1, c1, r2, c2, what) rectangles that must stay blank
        self.frames = set()  # cells of frames, which text must not overwrite
        self.drawing_frame = False

    # Rows and columns count from 1 at the top left, as the programs count.
    def put(self, row, col, text, colours=None):
        for i, ch in enumerate(text):
            c = col + i
            if not (1 <= row <= ROWS and 1 <= c <= COLS):
                raise ValueError(f"{self.name}: '{text}' at {row},{col} runs off the screen")
            check_glyph(ch)
            if self.drawing_frame:
                self.frames.add((row, c))
            elif (row, c) in self.frames:
                raise ValueError(f"{self.name}: '{text}' at {row},{col} runs into a frame")
            self.ch[row - 1][c - 1] = ch
            if colours is not None:
                self.co[row - 1][c - 1] = colours

    def on_frame(self, row, col, text, colours):
        """A caption written into a frame."""
        self.drawing_frame = True
        self.put(row, col, text, colours)
        self.drawing_frame = False

    def centre(self, row, c1, c2, text, colours=None):
        self.put(row, c1 + (c2 - c1 + 1 - len(text)) // 2, text, colours)

    def paint(self, r1, c1, r2, c2, colours, ch=None):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.co[r - 1][c - 1] = colours
                if ch is not None:
                    self.ch[r - 1][c - 1] = ch

    def box(self, r1, c1, r2, c2, colours, style=SINGLE, title=None, fill=True):
        tl, tr, bl, br, h, v = style
        if fill:
            self.paint(r1, c1, r2, c2, colours, " ")
        self.drawing_frame = True
        self.put(r1, c1, tl + h * (c2 - c1 - 1) + tr, colours)
        self.put(r2, c1, bl + h * (c2 - c1 - 1) + br, colours)
        for r in range(r1 + 1, r2):
            self.put(r, c1, v, colours)
            self.put(r, c2, v, colours)
        if title:
            self.centre(r1, c1, c2, f" {title} ", colours)
        self.drawing_frame = False

    def rule(self, row, c1, c2, colours, left="├", right="┤", h="─", title=None):
        self.drawing_frame = True
        self.put(row, c1, left + h * (c2 - c1 - 1) + right, colours)
        if title:
            self.centre(row, c1, c2, f" {title} ", colours)
        self.drawing_frame = False

    def keycap(self, row, col, key, text, body, width=None):
        """A key name in the highlight colours, then what it does."""
        cap = f" {key} "
        if width:
            cap = cap.ljust(width)
        self.put(row, col, cap, HIGHLIGHT)
        self.put(row, col + len(cap), " " + text, body)
        return col + len(cap) + 1 + len(text)

    def key_row(self, row, c1, c2, keys, body, gap=4):
        """Key caps with what they do, spread evenly between columns c1 and c2."""
        widths = [len(k) + 2 + 1 + len(text) for k, text in keys]
        col = c1 + (c2 - c1 + 1 - sum(widths) - gap * (len(keys) - 1)) // 2
        for key, text in keys:
            col = self.keycap(row, col, key, text, body) + gap

    def keep_free(self, r1, c1, r2, c2, what):
        self.free.append((r1, c1, r2, c2, what))

    def check_free(self):
        for r1, c1, r2, c2, what in self.free:
            for r in range(r1, r2 + 1):
                for c in range(c1, c2 + 1):
                    if self.ch[r - 1][c - 1] != " ":
                        raise ValueError(f"{self.name}: {r},{c} must stay blank for {what}")


# ---------------------------------------------------------------------------
# The menu-bar screens.

MENU_ITEMS = [("ENTER NEW LABEL ", 4), ("LOAD NEW LABEL   ", 23), ("SAVE NEW LABEL  ", 43), ("EXIT T0 MENU    ", 62)]
MENU_CAPTIONS = [("TYPE AND PRINT", "A NEW LABEL"), ("READ A LABEL", "FILE FROM DISK"),
                 ("WRITE THE LABEL", "TO A DISK FILE"), ("BACK TO THE", "QUILLORY MENU")]


def centred_under(s, row, col, width, text, colours):
    s.put(row, col + (width - len(text)) // 2, text, colours)


def menu_screen(name, program, subtitle, width_row, height_row, comment):
    """width_row / height_row: (caption, [(item text, column, note)], caption of the notes,
    None or (row offset, column, text) of a remark)."""
    s = Screen(name, comment)
    s.box(1, 1, 5, 80, BAR, DOUBLE)
    s.centre(2, 2, 79, "Q U I L L O R Y    L A B E L S", BAR)
    s.centre(3, 2, 79, "  ".join(program), BAR_ACCENT)
    s.centre(4, 2, 79, subtitle, BAR)

    # The menu bar on row 12, captions above each item.
    s.box(8, 2, 13, 79, TEXT_ON_BLACK, title="MENU")
    for (text, col), (top, bottom) in zip(MENU_ITEMS, MENU_CAPTIONS):
        centred_under(s, 9, col, len(text), top, QUIET)
        centred_under(s, 10, col, len(text), bottom, QUIET)
        s.put(12, col, text, ITEM)

    # The stock: width on row 15, height on row 19; the program writes the
    # titles at column 4 (24 cells) and highlights the items.
    s.box(14, 2, 21, 79, TEXT_ON_BLACK, title="LABEL STOCK, IN INCHES")
    for row, (caption, items, note_caption, fixed) in ((15, width_row), (19, height_row)):
        s.put(row, 4, caption.ljust(24), TEXT_ON_BLACK)
        s.put(row + 1, 4, note_caption, QUIET)
        for text, col, note in items:
            s.put(row, col, text, ITEM)
            centred_under(s, row + 1, col, len(text), note, QUIET)
        if fixed:
            s.put(row + fixed[0], fixed[1], fixed[2], QUIET)
    s.put(17, 4, "·" * 74, QUIET)

    # What the keys do.
    s.key_row(22, 2, 79, [("← →", "MOVE"), ("ENTER", "CHOOSE"), ("↓", "NEW LABEL"), ("Y N", "ANSWER THE BOX")],
              TEXT_ON_BLACK)

    # The captions at column 4 of rows 15 and 19 are there on purpose: the
    # program's menu titles (24 cells) replace them while the stock is chosen.
    s.keep_free(24, 29, 24, 80, "the data line")
    return s


def menu_screens():
    comment = [
        " {name}: the menu bar of {program}. The program writes the highlighted item on",
        " row 12, the menu titles at column 4 of rows 15 and 19 (24 cells, 0,15),",
        " the highlighted stock items, and the data line at row 24 from column 29 (15,0).",
        " The stock confirmation MISC covers rows 3 to 10, columns 20 to 59; the",
        " leaving box 350A rows 10 to 13, columns 25 to 56.",
    ]
    a = menu_screen(
        "10FORMAT", "STRIPA", "PIN-FEED LABELS 2 1/2 TO 5 INCHES WIDE, UP TO 11 LINES",
        ("LABEL WIDTH",
         [("2 1/2 ", 30, "23"), ("   3   ", 39, "28"), ("3 1/2 ", 49, "33"), ("   4   ", 58, "38"), ("   5   ", 68, "48")],
         "CHARACTERS TO A LINE", None),
        ("LABEL HEIGHT",
         [(" 5/16 ", 30, "1"), (" 7/16  ", 39, "2"), (" 15/16", 49, "5"), (" 1 7/16", 58, "8"), ("1 15/16", 68, "11")],
         "LINES OF TEXT", None),
        [l.format(name="10FORMAT", program="STRIPA") for l in comment])
    b = menu_screen(
        "35FORMAT", "STRIPB", "PIN-FEED LABELS 2 3/4 INCHES LONG, IN FIVE HEIGHTS",
        ("LABEL LENGTH", [("2 3/4 ", 30, "25")], "CHARACTERS TO A LINE", (0, 39, "THE ONE LENGTH OF THIS STOCK")),
        ("HEIGHT WITH SPACE",
         [(" 1/2  ", 30, "2"), ("   1   ", 39, "5"), ("1 1/2 ", 49, "8"), ("  2    ", 58, "11"), ("   3   ", 68, "13")],
         "LINES OF TEXT", None),
        [l.format(name="35FORMAT", program="STRIPB") for l in comment])
    c = menu_screen(
        "50FORMAT", "STRIPC", "PIN-FEED LABELS 5 INCHES WIDE, UP TO 7 LINES AND A WIDE LAST LINE",
        ("LABEL WIDTH", [("  5   ", 30, "23")], "CHARACTERS TO A LINE", (0, 39, "THE ONE WIDTH OF THIS STOCK")),
        ("LABEL HEIGHT", [(" 1/2  ", 30, "1"), ("   1  ", 39, "4"), (" 1 1/2", 49, "7")], "LINES OF TEXT",
         (1, 58, "AND A WIDE LAST LINE")),
        [l.format(name="50FORMAT", program="STRIPC") for l in comment])
    return [a, b, c]


# ---------------------------------------------------------------------------
# The label screens.

def ruler(s, row, col, width):
    marks = []
    for k in range(1, width + 1):
        if k % 10 == 0:
            marks.append(str(k // 10 % 10))
        elif k % 5 == 0:
            marks.append("+")
        else:
            marks.append("·")
    s.put(row, col, "".join(marks), QUIET)


def line_numbers(s, first_row, numbers):
    s.put(first_row - 1, 12, "LINE", QUIET)
    for i, n in enumerate(numbers):
        if n is not None:
            s.put(first_row + i, 15 - len(str(n)) + 1, str(n), QUIET)


def title_bar(s, text, right=""):
    s.paint(1, 1, 1, 80, BAR, " ")
    s.put(1, 3, text, BAR)
    if right:
        s.put(1, 80 - len(right) - 1, right, BAR)


ENTRY_KEYS = [("ENTER", "NEXT LINE"), ("BKSP", "RUB OUT"), ("ALT-H", "HELP PAGE"), ("HOME", "RETYPE THE LINE"),
              ("INS", "FINISH, REVIEW"), ("DEL", "START AGAIN"), ("END", "CLEAR AND LEAVE"),
              ("ESC", "MENU, TEXT KEPT")]


def side_legend(s, r1, c1, c2, notes=()):
    """The keys of text entry in a box from row r1, with notes under a rule."""
    r2 = r1 + len(ENTRY_KEYS) + 1 + (len(notes) + 1 if notes else 0)
    s.box(r1, c1, r2, c2, TEXT_ON_BLACK, title="KEYS")
    for i, (key, text) in enumerate(ENTRY_KEYS):
        s.keycap(r1 + 1 + i, c1 + 2, key, text, TEXT_ON_BLACK, width=7)
    if notes:
        row = r1 + 1 + len(ENTRY_KEYS)
        s.rule(row, c1, c2, TEXT_ON_BLACK)
        for i, note in enumerate(notes):
            s.put(row + 1 + i, c1 + 2, note, QUIET)
    return r2


def label_comment(name, program, fields, about=()):
    return [
        f" {name}: the label screen of {program}.",
        *about,
        " The program writes the header \" DATA FILES - ...\" at row 1 from column 30 (15,1),",
        *fields,
        " the markers in column 17 and the outline of the label; the review box",
        " 350B, the print screen PRTMEN and the printer notices come over it.",
    ]


def bottom_legend(s):
    """The keys of text entry on rows 21 to 24, below the review box of rows 15 to 20."""
    s.rule(21, 2, 79, QUIET, left="─", right="─", title="KEYS  ·  A LINE CANNOT BEGIN WITH A FULL STOP")
    for col, keys in zip((4, 30, 56), (ENTRY_KEYS[0:3], ENTRY_KEYS[3:6], ENTRY_KEYS[6:8])):
        for i, (key, text) in enumerate(keys):
            s.keycap(22 + i, col, key, text, TEXT_ON_BLACK, width=7)


def screen_100():
    s = Screen("100", label_comment("100", "STRIPA", [
        " the lines 1 to 11 at column 20 of rows 3 to 13 (up to 48 wide), line 12 on row 14,"]))
    title_bar(s, "STRIPA  ·  LABEL TEXT")
    ruler(s, 2, 20, 48)
    line_numbers(s, 3, list(range(1, 12)))
    bottom_legend(s)
    s.keep_free(1, 30, 1, 80, "the header")
    s.keep_free(3, 17, 14, 69, "the lines and the outline")
    s.keep_free(15, 25, 20, 56, "the review box")
    return s


def screen_135(name, unused_lines):
    s = Screen(name, label_comment(
        name, "STRIPB", [" the lines 1 to 15 at column 20 of rows 3 to 17 (25 wide),"],
        [" For the 3 inch height, whose lines 3 and 4 (rows 5 and 6) are never typed."] if unused_lines else []))
    title_bar(s, "STRIPB  ·  LABEL TEXT")
    ruler(s, 2, 20, 25)
    numbers = list(range(1, 16))
    line_numbers(s, 3, numbers)
    notes = ["25 CHARACTERS TO A LINE.", "A LINE CANNOT BEGIN WITH", "A FULL STOP."]
    if unused_lines:
        s.paint(5, 20, 6, 44, QUIET, "░")
        s.centre(5, 20, 44, " LINES 3 AND 4 ", QUIET)
        s.centre(6, 20, 44, " NOT IN USE ", QUIET)
        s.put(5, 13, "(3)", QUIET)
        s.put(6, 13, "(4)", QUIET)
        notes = ["3 INCH LABEL: LINE 2 IS", "FOLLOWED BY LINE 5.", "A LINE CANNOT BEGIN WITH", "A FULL STOP."]
    side_legend(s, 3, 49, 79, notes=notes)
    s.keep_free(1, 30, 1, 80, "the header")
    if unused_lines:
        s.keep_free(3, 17, 4, 46, "lines 1 and 2")
        s.keep_free(7, 17, 17, 46, "lines 5 to 15")
        s.keep_free(5, 17, 6, 19, "the markers")
    else:
        s.keep_free(3, 17, 17, 46, "the lines and the outline")
    s.keep_free(18, 16, 23, 47, "the review box")
    return s


def screen_150():
    s = Screen("150", label_comment("150", "STRIPC", [
        " the lines 1 to 7 at column 20 of rows 5 to 11 (23 wide), the prompt",
        " \" ENTER LAST LINE BELOW.\" at column 20 of row 6, 9 or 12, the last line at",
        " row 14 from column 4 (75 wide),"]))
    title_bar(s, "STRIPC  ·  LABEL TEXT")
    # No line numbers: the prompt for the last line comes on row 6, 9 or 12.
    ruler(s, 4, 20, 23)
    s.box(13, 3, 15, 79, TEXT_ON_BLACK, fill=False)
    s.on_frame(13, 5, " ▼ LAST LINE: 75 CHARACTERS AT THE FOOT OF THE LABEL ", TEXT_ON_BLACK)
    s.box(3, 49, 10, 79, TEXT_ON_BLACK, title="STRIPC LABELS")
    for i, line in enumerate(["5 INCHES WIDE, 3 HEIGHTS.", "", "LINES 1-7: 23 CHARACTERS.", "",
                              "LAST LINE: 75 CHARACTERS,", "TYPED AFTER THE MAIN LINES."]):
        s.put(4 + i, 51, line, QUIET)
    bottom_legend(s)
    s.keep_free(1, 30, 1, 80, "the header")
    s.keep_free(5, 17, 12, 44, "the lines, the prompt and the outline")
    s.keep_free(14, 4, 14, 78, "the last line")
    return s


# ---------------------------------------------------------------------------
# Boxes shown in part.

def screen_misc():
    s = Screen("MISC", [
        " MISC: rows 9 to 16, columns 1 to 40 hold the stock confirmation, shown at",
        " row 3, column 20 over the menu bar; the program then waits for Y or N.",
    ])
    s.box(9, 1, 16, 40, ITEM, DOUBLE, title="LABEL STOCK")
    s.centre(11, 2, 39, "USE THE LABEL SIZE CHOSEN BELOW?", ITEM)
    s.keycap(13, 7, "Y", "YES, ON TO THE LABEL TEXT", ITEM)
    s.keycap(14, 7, "N", "NO, BACK TO THE MENU", ITEM)
    return s


def screen_350a():
    s = Screen("350A", [
        " 350A: rows 14 to 17, columns 49 to 80 hold the leaving box, shown at row 10,",
        " column 25 while the program hands over to the menu program.",
    ])
    s.box(14, 49, 17, 80, BAR, DOUBLE)
    s.centre(15, 50, 79, "BACK TO THE QUILLORY MENU", BAR)
    s.centre(16, 50, 79, "ONE MOMENT, PLEASE . . .", BAR_ACCENT)
    return s


def screen_350b():
    s = Screen("350B", [
        " 350B: rows 1 to 6, columns 49 to 80 hold the review box, shown at row 15,",
        " column 25 (STRIPA, STRIPC) or row 18, column 16 (STRIPB), below the label.",
    ])
    s.box(1, 49, 6, 80, ITEM, DOUBLE, title="PRINT THIS LABEL?")
    s.keycap(3, 53, "Y", "YES, ON TO PRINTING", ITEM)
    s.keycap(4, 53, "N", "NO, CHANGE THE TEXT", ITEM)
    return s


# ---------------------------------------------------------------------------
# The help page.

def screen_help1():
    s = Screen("HELP1", [
        " HELP1: the help page of the label text entry, over the whole screen; Esc",
        " brings the label screen back.",
    ])
    title_bar(s, "HELP  ·  TYPING THE LABEL TEXT")
    s.box(3, 2, 14, 79, TEXT_ON_BLACK, title="WHAT EACH KEY DOES")
    keys = [
        ("ENTER", "STORE THE LINE AND GO ON; ENTER ALONE KEEPS THE OLD TEXT"),
        ("BKSP", "RUB OUT THE LAST CHARACTER TYPED"),
        ("ALT-H", "THIS HELP PAGE"),
        ("HOME", "TYPE THIS LINE AGAIN FROM EMPTY"),
        ("INS", "FINISH TYPING: REVIEW THE LABEL, THEN PRINT IT"),
        ("DEL", "START AGAIN: EVERY LINE IS EMPTIED, THE STOCK STAYS"),
        ("END", "CLEAR THE LABEL TEXT AND LEAVE FOR THE MENU"),
        ("ESC", "LEAVE FOR THE MENU; THE TEXT TYPED SO FAR IS KEPT"),
    ]
    for i, (key, text) in enumerate(keys):
        s.keycap(5 + i, 5, key, text, TEXT_ON_BLACK, width=8)
    s.box(16, 2, 22, 79, TEXT_ON_BLACK, title="GOOD TO KNOW")
    notes = [
        "A LINE HOLDS AS MANY CHARACTERS AS THE LABEL IS WIDE: ONE FOR EACH DOT.",
        "A LINE CANNOT BEGIN WITH A FULL STOP.",
        "THE FIRST CHARACTER TYPED ON A LINE REPLACES ITS OLD TEXT.",
        "► MARKS EACH LINE VISITED;  ▀ AND ▌ SHOW THE EDGES OF THE LABEL.",
        "TO EMPTY ONE LINE, PRESS HOME ON IT.",
    ]
    for i, note in enumerate(notes):
        s.put(17 + i, 5, "•", QUIET)
        s.put(17 + i, 7, note, TEXT_ON_BLACK)
    s.paint(24, 1, 24, 80, BAR, " ")
    col = s.keycap(24, 28, "ESC", "", BAR)
    s.put(24, col, "BACK TO THE LABEL", BAR)
    return s


# ---------------------------------------------------------------------------
# Printing.

def screen_prtmen():
    s = Screen("PRTMEN", [
        " PRTMEN: rows 15 to 24 are the print screen; the program writes the printer",
        " at row 17, column 8 and its caption at row 17, column 65 (15,2), reads the",
        " number of labels at row 20, column 53 (4 wide) and writes the copy number",
        " at row 22 from column 53. Rows 11 to 14 are the printing panel; rows 1 to 4,",
        " columns 1 to 20 the pause box, shown at row 7, column 30.",
    ])
    # Pause box.
    s.box(1, 1, 4, 20, PRINTER_LINE, DOUBLE)
    s.centre(2, 2, 19, "PRINTING PAUSED", PRINTER_LINE)
    s.centre(3, 2, 19, "ANY KEY GOES ON", PRINTER_LINE)

    # Printing panel.
    s.box(11, 1, 14, 80, TEXT_ON_BLACK, DOUBLE, title="PRINTING")
    s.centre(12, 2, 79, "THE LABELS ARE ON THEIR WAY TO THE PRINTER; EACH ONE IS COUNTED BELOW.", TEXT_ON_BLACK)
    s.key_row(13, 2, 79, [("END", "STOP AFTER THIS LABEL"), ("HOME", "PAUSE"), ("ESC", "ABANDON THE JOB")],
              TEXT_ON_BLACK, gap=5)

    # Print screen.
    s.box(15, 1, 24, 80, TEXT_ON_BLACK, DOUBLE, title="PRINT THE LABEL")
    s.put(16, 8, "PRINTER", QUIET)
    s.paint(17, 2, 17, 79, PRINTER_LINE, " ")
    s.put(17, 4, "►", PRINTER_LINE)
    s.put(19, 7, "TYPE HOW MANY LABELS TO PRINT AND PRESS ENTER.", TEXT_ON_BLACK)
    col = s.keycap(20, 7, "0", "ONE TEST LABEL", TEXT_ON_BLACK)
    s.keycap(20, col + 3, "ESC", "LEAVES", TEXT_ON_BLACK)
    s.put(20, 43, "LABELS ►", TEXT_ON_BLACK)
    s.put(20, 52, "[", QUIET)
    s.put(20, 57, "]", QUIET)
    s.put(21, 7, "THE TEST LABEL HELPS TO LINE UP THE STOCK.", QUIET)
    s.put(22, 35, "LABELS PRINTED ►", TEXT_ON_BLACK)
    s.put(22, 52, "[", QUIET)
    s.put(22, 59, "]", QUIET)
    s.keep_free(17, 8, 17, 64, "the printer")
    s.keep_free(17, 65, 17, 78, "the printer's caption")
    s.keep_free(20, 53, 20, 56, "the number of labels")
    s.keep_free(22, 53, 22, 58, "the copy number")
    return s


NOTICE_COMMENT = (" {name}: the printer notice for {what}: rows 1 to 8,",
                  " columns 1 to 51, shown at row 10, column 15 for 3 seconds; then the print",
                  " screen comes back.")


def notice(name, what, title, lines):
    s = Screen(name, [l.format(name=name, what=what) for l in NOTICE_COMMENT])
    s.box(1, 1, 8, 51, ITEM, DOUBLE, title=title)
    for i, line in enumerate(lines):
        s.put(3 + i, 4, line, ITEM)
    s.put(7, 4, "NO KEY NEEDED: THE PRINT SCREEN COMES BACK.", RED_ACCENT)
    return s


def screen_003():
    return notice("003", "a printer that does not answer", "PRINTER NOT ANSWERING", [
        "THE PRINTER DOES NOT ANSWER, OR CANNOT BE",
        "OPENED. SEE THAT IT IS ON, ON LINE AND READY;",
        "THEN ASK ONLY FOR THE LABELS STILL WANTED.",
    ])


def screen_004():
    return notice("004", "a printer fault or no paper", "PRINTER FAULT OR OUT OF PAPER", [
        "THE PRINTER REPORTS A FAULT OR HAS RUN OUT OF",
        "PAPER. LOAD THE STOCK AND SET IT ON LINE;",
        "THEN ASK ONLY FOR THE LABELS STILL WANTED.",
    ])


# ---------------------------------------------------------------------------
# The file screens.

FILE_COMMENT_SAVE = [
    " {name}: the save screen of {program}. The program writes \"DATA PATH: ...\" at",
    " row 2, column 5, lists the files from row 3, column 5, writes the prompt at",
    " row 21, column 10 (0,15), reads the name at row 21, column 58 (8 wide) and",
    " writes its messages on rows 8, 10, 12, 17, 18 and 22 (columns 10 to 58).",
]
FILE_COMMENT_LOAD = [
    " {name}: the load screen of {program}. The program writes the path at row 2,",
    " column 5, clears rows 3 to 18 and lists the files there, then draws",
    " columns 73 to 80 of rows 3 to 18 again from this screen; it reads the name",
    " at row 22, column 58 (8 wide) and writes \" PLEASE STAND BY\" at row 24,",
    " column 30; messages come on rows 10, 12, 17 and 18.",
]


def file_panel(s, file_type, keys):
    """The right-hand panel in columns 73 to 80 of rows 3 to 18."""
    s.box(3, 73, 18, 80, FILE_TEXT)
    s.put(4, 74, " KEYS ", FILE_TEXT)
    s.rule(5, 73, 80, FILE_TEXT)
    for i, (key, text) in enumerate(keys):
        s.put(7 + 3 * i, 74, key.center(6), HIGHLIGHT)
        s.put(8 + 3 * i, 74, text.center(6), FILE_TEXT)
    s.rule(16, 73, 80, FILE_TEXT)
    s.put(17, 74, file_type.center(6), FILE_TEXT)


def file_screen(kind, program, file_type, number):
    name = f"{kind}{number}"
    save = kind == "SAVE"
    comment = FILE_COMMENT_SAVE if save else FILE_COMMENT_LOAD
    s = Screen(name, [l.format(name=name, program=program) for l in comment], FILE_TEXT)
    verb = "SAVE THE LABEL TO A FILE" if save else "LOAD A LABEL FROM A FILE"
    title_bar(s, f"{program}  ·  {verb}", f"LABEL FILES {file_type}")
    if save:
        file_panel(s, file_type, [("ENTER", "SAVES"), ("Q", "LEAVES"), ("ESC", "MENU")])
    else:
        file_panel(s, file_type, [("ENTER", "LOADS"), ("Q", "LEAVES"), ("ESC", "MENU")])
    s.box(19, 1, 25, 80, FILE_TEXT, DOUBLE)
    prompt_row = 21 if save else 22
    if save:
        s.put(20, 10, "TYPE A NAME OF UP TO 8 LETTERS OR DIGITS, WITHOUT THE FILE TYPE.", FILE_TEXT)
        s.put(21, 10, "NAME OF FILE TO BE SAVED ?", HIGHLIGHT)
        s.put(23, 10, "A NAME FROM THE LIST ABOVE REPLACES THAT FILE WITHOUT A QUESTION.", FILE_TEXT)
    else:
        s.put(20, 10, "TYPE THE NAME OF A FILE FROM THE LIST ABOVE, WITHOUT THE FILE TYPE;", FILE_TEXT)
        s.put(21, 10, "ENTER ALONE LOADS THE NAME USED LAST.", FILE_TEXT)
        s.put(22, 10, "NAME OF FILE TO BE LOADED ?", HIGHLIGHT)
    s.put(prompt_row, 38, "─" * 17 + "►", FILE_TEXT)
    s.put(prompt_row, 57, "[", FILE_TEXT)
    s.put(prompt_row, 66, "]", FILE_TEXT)
    s.keep_free(2, 5, 2, 80, "the path line")
    s.keep_free(3, 1, 18, 72, "the listing and the messages")
    s.keep_free(prompt_row, 58, prompt_row, 65, "the name")
    if save:
        s.keep_free(22, 10, 22, 51, "the file being saved")
    else:
        s.keep_free(24, 30, 24, 45, "PLEASE STAND BY")
    return s


def file_screens():
    """The Nth program's are SAVEN00 and LOADN00."""
    out = []
    for kind in ("SAVE", "LOAD"):
        for n, p in enumerate(PROGRAMS, 1):
            out.append(file_screen(kind, p["program"], p["file-type"], n * 100))
    return out


def listed(names):
    """"A", "A and B", "A, B and C"."""
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


# ---------------------------------------------------------------------------
# The library file.

LIBRARY_COMMENT = [
    f" QLRY: the screen library of the label programs {listed([p['program'] for p in PROGRAMS])}.",
    " Drawn by tools/draw_screens.py: change the pictures there and run it again.",
    " Each screen is 25 rows of 80 cells: TEXT holds the characters (code page 437",
    " as UTF-8), PAINT one colour key a cell, COLOURS what each key means (FG,BG).",
]


def all_screens():
    screens = menu_screens()
    screens += [screen_100(), screen_135("135", False), screen_135("135A", True), screen_150()]
    screens += [screen_misc(), screen_350a(), screen_350b(), screen_help1(), screen_prtmen(), screen_003(),
                screen_004()]
    screens += file_screens()
    return screens


def format_screen(s):
    used = {s.co[r][c] for r in range(ROWS) for c in range(COLS)}
    palette = [(k, co) for k, co in PALETTE if co in used]
    missing = used - {co for _, co in palette}
    if missing:
        raise ValueError(f"{s.name}: colours without a key: {missing}")
    out = [f"#{line}" for line in s.comment]
    out.append(f"SCREEN {s.name}")
    out.append("COLOURS " + " ".join(f"{k}={fg},{bg}" for k, (fg, bg) in palette))
    out.append("TEXT")
    out += ["|" + "".join(row) + "|" for row in s.ch]
    out.append("PAINT")
    out += ["|" + "".join(KEY[co] for co in row) + "|" for row in s.co]
    out.append("END")
    return "\n".join(out) + "\n"


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "share", "quillory", "QLRY.screens")
    screens = all_screens()
    for s in screens:
        s.check_free()
    text = "".join(f"#{line}\n" for line in LIBRARY_COMMENT) + "\n"
    text += "\n".join(format_screen(s) for s in screens)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
