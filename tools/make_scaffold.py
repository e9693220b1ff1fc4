#!/usr/bin/env python3
"""Writes a whole data folder of placeholder text, for test fixtures: the day
scripts (Bun01.txt, Bun02.txt, ... one per branch table) and the choice texts
(Sentaku.tsv) made from the branch tables (BunNN.branch.json), beside copies of
those tables, of the cue sheets (BunNN.cues.json) and of the screen layouts
(layouts/), so that
`lumitera check --data DIR` passes on it.

Every structural line comes from the table: marker lines, the two lines of
each bad end, merge lines and lines that no route reaches (empty), and the
run-end and automatic-advance lines (each a copy of the line before it).
Every other line is a short Japanese sentence that names the day and the
scene, so that a reader can tell where they are. The output depends only on
the tables, so running the tool again gives the same files.

    tools/make_scaffold.py --out /tmp/fixture            # from data/
    tools/make_scaffold.py --tables DIR --out /tmp/fixture

It never writes over a story: a folder that already holds day scripts or
choice texts is refused unless --force is given.

Standard library only.
"""

import argparse
import json
import pathlib
import sys

MAX_LINE_CHARS = 59
SPACE = "\u3000"

DAY_NAMES = ["一日目", "二日目", "三日目", "四日目"]

# One scene per section: the opening, then the section of each marker.
SCENES = [
    ["朝の駅前", "通学路の坂道", "昼休みの屋上", "放課後の図書室", "夕暮れの商店街", "雨のバス停",
     "駅裏の喫茶店", "夜の公園", "川沿いの遊歩道", "アパートの部屋", "深夜のコンビニ前"],
    ["寝不足の朝", "駅のホーム", "大学の講義室", "学生食堂", "中庭のベンチ", "古書店の奥",
     "夕方の踏切", "港の見える丘", "閉店間際の花屋", "暗い路地裏", "灯りの消えた商店街"],
    ["曇り空の朝", "病院の待合室", "長い渡り廊下", "屋上の給水塔", "地下の資料室", "夕立の交差点",
     "神社の石段", "廃校の音楽室", "夜の観覧車", "海辺の防波堤", "夜明け前の砂浜"],
    ["静かな朝", "空っぽの教室", "旧校舎の階段", "時計台の下", "古い写真館", "雪の残る並木道",
     "終点の駅", "灯台への小道", "灯台の中", "丘の上の教会", "約束の場所"],
]

NARRATION = [
    "窓の外で、風が木の葉を揺らしていた。",
    "遠くで電車の走る音が聞こえる。",
    "彼女は少しだけ笑って、前を向いた。",
    "手の中のスマホが、短く震えた。",
    "誰かの足音が、ゆっくりと近づいてくる。",
    "空は薄い灰色で、今にも泣き出しそうだった。",
    "僕は深く息を吸って、言葉を探した。",
    "自動販売機の明かりが、やけにまぶしい。",
    "昨日の約束を、彼女はまだ覚えているだろうか。",
    "古い時計が、かちりと針を進めた。",
    "彼女の横顔は、どこか寂しげに見えた。",
    "冷たい缶コーヒーを、両手で包みこむ。",
    "何かを言いかけて、彼女は口を閉じた。",
    "街灯がひとつ、またひとつと灯っていく。",
    "胸の奥で、小さな不安がふくらんでいく。",
    "ポケットの中で、鍵がかすかに鳴った。",
    "甘い花の香りが、どこからか漂ってきた。",
    "足元の水たまりに、空が映っている。",
    "気がつけば、ずいぶん遠くまで来ていた。",
    "彼女は黙ったまま、僕の袖をつかんだ。",
    "見上げた雲の形が、なぜか懐かしい。",
    "静けさの中で、心臓の音だけが響く。",
    "今日という日は、まだ終わりそうにない。",
    "ふと振り返ると、そこには誰もいなかった。",
    "鳥の影が、足元をすっと横切った。",
    "僕たちは並んで、しばらく黙って歩いた。",
    "話したいことは、たくさんあるはずなのに。",
    "小さなため息が、白く空に溶けていった。",
    "彼女の声は、思っていたより明るかった。",
    "ページをめくる音だけが、静かに残った。",
]

DIALOGUE = [
    "「おはよう。今日は早いんだね」",
    "「ねえ、ちょっと寄り道していかない？」",
    "「大丈夫、ちゃんと覚えてるよ」",
    "「そんな顔しないで。私は平気だから」",
    "「ここ、前にも来たことがある気がする」",
    "「……今の、聞こえた？」",
    "「待って、まだ話は終わってないよ」",
    "「今日のこと、忘れないでね」",
    "「ごめん、少しだけ考えさせて」",
    "「ほら、見て。空がきれいだよ」",
    "「あなたって、本当に変わらないね」",
    "「また明日も、会えるよね？」",
    "「何か隠してるでしょ？　顔に書いてある」",
    "「行こう。もうすぐ時間だから」",
    "「信じてくれるなら、ついてきて」",
    "「それ、本当の話？」",
    "「帰り道、一緒でもいいかな」",
    "「静かだね。なんだか怖いくらい」",
    "「私ね、ずっと言えなかったことがあるの」",
    "「ありがとう。少し元気が出た♪」",
]

# Lines on the road to a bad end.
OMINOUS = [
    "背中に、誰かの視線を感じた。",
    "嫌な予感が、どうしても消えない。",
    "足元の影が、ひとつ多い気がした。",
    "彼女の笑顔が、一瞬だけ歪んで見えた。",
    "選んだ道が正しいのか、もう分からない。",
    "遠くでサイレンの音が鳴りはじめた。",
    "指先が、少しずつ冷たくなっていく。",
    "聞こえるはずのない声が、耳元でささやいた。",
    "見慣れたはずの景色が、どこか違っていた。",
    "引き返すなら、今しかなかった。",
    "暗がりの奥で、何かが動いた。",
    "胸のざわめきが、どんどん大きくなる。",
    "赤い色が、視界の端にちらついた。",
    "時計の針が止まっていることに、今気づいた。",
]

# The line before an automatic advance, which the advance repeats.
TRANSITION = [
    "景色がゆっくりと暗くなっていく……",
    "そして、時間は少しだけ先へ進む。",
    "目を閉じると、場面は静かに移り変わった。",
    "ざわめきが遠のき、場面が切り替わる。",
    "まばたきの間に、辺りの色が変わった。",
]

BAD_END_TITLES = [
    ["拾われなかった財布", "鳴りやまない電話", "閉ざされた図書室", "呼び声の主", "来ないバスを待ちながら",
     "冷めた珈琲", "ひとりきりのブランコ", "霧の向こう側", "明けない夜", "雨音に消えた約束"],
    ["乗り遅れた電車", "読んではいけないメモ", "空いたままの席", "宛名のない封筒", "破られた頁",
     "鳴りやまない踏切", "言えなかった言葉", "枯れた花束", "行き止まりの路地", "闇に消えた背中"],
    ["呼ばれない名前", "もうひとりの自分", "錆びたはしご", "封じられたファイル", "白い傘の人",
     "数え忘れた石段", "弾き手のいないピアノ", "止まった観覧車", "波にさらわれて", "足跡の終わり"],
    ["消された黒板", "一段多い階段", "逆回りの時計", "色褪せた写真", "溶けない雪",
     "終点のその先", "林の奥の迷い道", "灯らない灯台", "閉じた扉", "約束の場所に君はいない"],
]

# Per marker, in the order of the markers (the titles above likewise): the
# question, the answer that leads on and the answer that ends badly.
CHOICES = [
    [("坂道の途中で、誰かの財布を拾った。どうする？", "交番に届ける", "中身を確かめる"),
     ("屋上で、知らない番号から電話が鳴った。出る？", "出ずに切る", "電話に出る"),
     ("図書室の奥に「立入禁止」の扉がある。開ける？", "今日は帰る", "扉を開ける"),
     ("人混みの中で名前を呼ばれた。振り返る？", "振り返って手を振る", "聞こえないふりをする"),
     ("雨の中、バスが来ない。どうする？", "傘を差して歩いて帰る", "屋根の下で待ち続ける"),
     ("店主が奥の席を勧めてくる。どこに座る？", "窓際の席", "奥の席"),
     ("ブランコで彼女がひとり泣いている。どうする？", "隣に座る", "そっとしておく"),
     ("遊歩道の先が霧で見えない。どうする？", "引き返す", "霧の中へ進む"),
     ("部屋の明かりが急に消えた。どうする？", "ブレーカーを見に行く", "窓の外をのぞく"),
     ("深夜、彼女から「今から会える？」と届いた。どうする？", "今すぐ会いに行く", "明日にしようと返す")],
    [("ホームの端に、見覚えのある人影がある。追いかける？", "その場で待つ", "追いかける"),
     ("講義中に、折りたたんだメモが回ってきた。読む？", "ノートに挟む", "こっそり読む"),
     ("知らない人に相席を頼まれた。どうする？", "笑って受ける", "断って席を立つ"),
     ("ベンチに宛名のない封筒がある。開ける？", "事務室に届ける", "その場で開ける"),
     ("棚の奥から名前を呼ぶ声がする。行く？", "店を出る", "奥へ進む"),
     ("踏切の向こうに彼女が立っている。どうする？", "遮断機が上がるのを待つ", "くぐって渡る"),
     ("彼女が秘密を打ち明けようとしている。聞く？", "最後まで聞く", "話をさえぎる"),
     ("彼女に贈る花を、ひとつ選ぶなら？", "白い花", "赤い花"),
     ("暗い路地で、誰かが手招きしている。どうする？", "大通りへ戻る", "ついていく"),
     ("停電の商店街で、彼女とはぐれた。どうする？", "電話をかける", "闇の中を探し回る")],
    [("待合室で知らない名前を呼ばれた。返事をする？", "黙って座っている", "返事をする"),
     ("廊下の先に、昨日の自分が立っている。どうする？", "目をそらして戻る", "話しかける"),
     ("はしごに古いメモが挟まっている。読む？", "そのままにする", "登って読む"),
     ("自分の名前が書かれたファイルを見つけた。開く？", "棚に戻す", "ファイルを開く"),
     ("白い傘の人が、こちらに手を振っている。どうする？", "信号を待つ", "駆け寄る"),
     ("石段の途中で、彼女が「数えて」と言った。どうする？", "一緒に数える", "数えずに登る"),
     ("誰もいないのに、ピアノが鳴っている。どうする？", "扉を閉める", "中に入る"),
     ("観覧車の頂上で、彼女が何か言いかけた。どうする？", "続きを待つ", "先に気持ちを伝える"),
     ("防波堤の先で、海が呼んでいる気がする。どうする？", "彼女の手を握る", "先端まで歩く"),
     ("砂浜に、足跡がひとつだけ続いている。どうする？", "朝日を待つ", "足跡をたどる")],
    [("黒板に、自分の名前が書かれている。消す？", "そのままにする", "黒板消しで消す"),
     ("階段が、一段多い気がする。どうする？", "数え直さずに降りる", "もう一度数える"),
     ("時計台の針が、逆に回りはじめた。どうする？", "彼女を連れて離れる", "止まるまで見届ける"),
     ("店主が一枚の写真を差し出した。受け取る？", "礼を言って断る", "受け取る"),
     ("雪の上に、彼女の足跡だけがない。どうする？", "彼女の名前を呼ぶ", "黙って歩き続ける"),
     ("折り返しの電車が待っている。乗る？", "駅の外へ出る", "電車に乗る"),
     ("小道が二つに分かれている。どちらへ行く？", "海沿いの道", "林の中の道"),
     ("階段の上から、懐かしい歌が聞こえる。どうする？", "一緒に口ずさむ", "耳をふさいで登る"),
     ("教会の扉の前で、彼女が振り返った。何と言う？", "「一緒に入ろう」", "「ここで待ってる」"),
     ("約束の場所で、最後の問いかけ。答えは？", "「また会おう」", "「さよなら」")],
]


class Day:
    """The structure of one day, as its branch table gives it."""

    def __init__(self, table):
        self.day = table["day"]
        self.size = table["lines"]
        self.clear = table["clearLine"]
        self.markers = table["markers"]
        self.auto = set(table["autoAdvance"])
        self.repeats = set(table["runEnds"]) | self.auto
        self.empty = {j[0] for j in table["mergeJumps"]} | set(table["neverShown"])

    def section(self, i):
        """0 for the opening, k for the section of the k-th marker."""
        k = 0
        for n, m in enumerate(self.markers, start=1):
            if m["line"] <= i:
                k = n
        return k

    def on_bad_road(self, i):
        """Whether line i lies on the route that ends in its section's bad end."""
        for m in self.markers:
            first = m["answer1"] if m["wrong"] == 1 else m["answer2"]
            if first <= i <= m["badEnd"][1]:
                return True
        return False


def day_name(d):
    """The day's name in the lines: 一日目 .. 四日目, then N日目."""
    return DAY_NAMES[d] if d < len(DAY_NAMES) else f"{d + 1}日目"


def scene_of(d, section):
    """The scene of a section; days and sections past the lists take theirs again."""
    scenes = SCENES[d % len(SCENES)]
    return scenes[section % len(scenes)]


def bad_end_title(day, k):
    titles = BAD_END_TITLES[(day - 1) % len(BAD_END_TITLES)]
    if day - 1 < len(BAD_END_TITLES) and k < len(titles):
        return titles[k]
    # No two bad ends share a title.
    return f"{titles[k % len(titles)]}（{day}の{k + 1}）"


def choice_texts(day, k):
    texts = CHOICES[(day - 1) % len(CHOICES)]
    return texts[k % len(texts)]


def pick(pool, seed, avoid):
    """A deterministic choice from `pool`, other than `avoid`."""
    k = seed % len(pool)
    while pool[k] == avoid:
        k = (k + 1) % len(pool)
    return pool[k]


def ordinary_line(day, i, previous, next_repeats):
    d = day.day - 1
    name = day_name(d)
    scene = scene_of(d, day.section(i))
    seed = day.day * 131 + i * 17
    if i == 0:
        return f"{name}の始まり。{SPACE}{scene}から、物語が動き出す。"
    if next_repeats and i + 1 == day.clear:
        return f"{name}、{scene}。{SPACE}こうして{name}は、静かに幕を下ろした。"
    if next_repeats:
        body = pick(TRANSITION, seed, None)
    elif day.on_bad_road(i):
        body = pick(OMINOUS, seed, None)
    elif i % 4 == 2:
        return pick(DIALOGUE, seed, previous)
    else:
        body = pick(NARRATION, seed, None)
    line = f"{name}、{scene}。{SPACE}{body}"
    if line == previous:
        line = f"{name}、{scene}。{SPACE}{pick(NARRATION, seed + 1, body)}"
    return line


def script_lines(day):
    markers = {m["line"]: m for m in day.markers}
    bad_ends = {}
    for k, m in enumerate(day.markers):
        title = bad_end_title(day.day, k)
        for i in m["badEnd"]:
            bad_ends[i] = f"BADEND「{title}」"
    lines = []
    for i in range(day.size):
        previous = lines[i - 1] if i > 0 else None
        if i in markers:
            lines.append(markers[i]["text"])
        elif i in bad_ends:
            lines.append(bad_ends[i])
        elif i in day.empty:
            lines.append("")
        elif i in day.repeats:
            lines.append(previous)
        else:
            lines.append(ordinary_line(day, i, previous, i + 1 in day.repeats))
    return lines


def choice_rows(days):
    rows = []
    for day in days:
        for k, m in enumerate(day.markers):
            question, right, wrong = choice_texts(day.day, k)
            answers = (wrong, right) if m["wrong"] == 1 else (right, wrong)
            rows.append("\t".join([m["text"], question, *answers]))
    return rows


def check_line(name, i, text):
    """The tool's own guard: a scaffold line that the checker would refuse."""
    problems = []
    if len(text) > MAX_LINE_CHARS:
        problems.append(f"{len(text)} characters")
    if " " in text or "\t" in text:
        problems.append("ASCII white space")
    if text.isdigit() and text.startswith("0"):
        problems.append("digits alone")
    if text.startswith(SPACE) or text.endswith(SPACE):
        problems.append("U+3000 at an end")
    if problems:
        sys.exit(f"make_scaffold: {name} entry {i}: {', '.join(problems)}: {text}")


def stem(n):
    return "Bun%02d" % n


def day_count(folder):
    """The days of a folder: its branch tables numbered from 1 without a gap."""
    n = 0
    while (folder / f"{stem(n + 1)}.branch.json").exists():
        n += 1
    return n


def render(tables_dir):
    """Path within the folder -> bytes of a whole data folder: the tables, cue
    sheets and layouts as they are, the scripts and the choice texts made from
    the tables."""
    days = []
    files = {}
    for n in range(1, day_count(tables_dir) + 1):
        for name in (f"{stem(n)}.branch.json", f"{stem(n)}.cues.json"):
            files[name] = (tables_dir / name).read_bytes()
        days.append(Day(json.loads(files[f"{stem(n)}.branch.json"].decode("utf-8"))))
    layouts = tables_dir / "layouts"
    for path in sorted(layouts.rglob("*")):
        if path.is_file():
            files[path.relative_to(tables_dir).as_posix()] = path.read_bytes()
    for day in days:
        name = f"{stem(day.day)}.txt"
        lines = script_lines(day)
        for i, text in enumerate(lines):
            check_line(name, i, text)
        files[name] = "".join(text + "\n" for text in lines).encode("utf-8")
    files["Sentaku.tsv"] = "".join(row + "\n" for row in choice_rows(days)).encode("utf-8")
    return files


def main():
    data = pathlib.Path(__file__).resolve().parent.parent / "data"
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0].replace("\n", " "))
    parser.add_argument("--out", type=pathlib.Path, required=True,
                        help="folder to write the data folder into (made if missing)")
    parser.add_argument("--tables", type=pathlib.Path, default=data,
                        help="folder with the branch tables, cue sheets and layouts/ "
                             "(default: data/)")
    parser.add_argument("--force", action="store_true",
                        help="write over the day scripts and choice texts already in --out")
    args = parser.parse_args()
    try:
        files = render(args.tables)
    except OSError as e:
        print(f"make_scaffold: {e.filename}: {e.strerror}", file=sys.stderr)
        return 2
    # A story already there: any day script or the choice texts.
    story_files = {n for n in files if n.endswith(".txt") or n == "Sentaku.tsv"}
    if args.out.is_dir():
        story_files |= {p.name for p in args.out.glob("Bun*.txt")}
    held = sorted(n for n in story_files if (args.out / n).exists())
    if held and not args.force:
        print(f"make_scaffold: {args.out} holds a story ({', '.join(held)}); nothing written. "
              "Give an empty folder, or --force to write over it", file=sys.stderr)
        return 2
    same = args.out.exists() and args.out.resolve() == args.tables.resolve()
    for name, content in files.items():
        target = args.out / name
        if same and name not in story_files:
            continue  # the tables it was made from
        target.parent.mkdir(parents=True, exist_ok=True)
        if not (target.exists() and target.read_bytes() == content):
            target.write_bytes(content)
    print(f"make_scaffold: wrote a data folder of placeholder text into {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
