#!/usr/bin/python3
"""A whole check and a whole exam, typed with the keyboard alone under Orca, as a blind learner does them.

usage: drill.py PROGRAM RUN_DIR

Each step waits, for a bounded time, until Orca has said what the learner must hear at that step: the question,
the solution and the answer typed, the end message. The exam's questions are random, so its answers are taken from what Orca said.
Prints what Orca said at each step; exits 1 when something was not said in time.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orcasession import OrcaSession, by_step, parse_speech  # noqa: E402

SAY_TIMEOUT = 15

CHECK = [("house", "Haus"), ("tree", "Baum"), ("bridge", "die Bruecke")]
EXAM = [("word%d" % i, "answer%d" % i) for i in range(10)]


def plain(text):
    """Speech split into sentences, or spaced out, reads the same."""
    return re.sub(r"\s+", " ", text).strip()


class Missed(Exception):
    pass


class Learner:
    def __init__(self, session):
        self.s = session
        self.spoken = os.path.join(session.run, "spoken.txt")
        self.seen = 0
        self.events = 0
        self.failures = []
        self.label = ""
        self.expected = []  # (step, pattern): said exactly once in that step

    def said(self):
        """Everything said since the current step began, one line, without the times."""
        with open(self.spoken, errors="replace") as f:
            lines = f.read()[self.seen:].splitlines()
        # A text of several lines has its time on its first line only.
        texts = []
        for line in lines:
            if re.match(r"\d\d:\d\d:\d\d\.\d+ ", line) or not texts:
                texts.append(line.partition(" ")[2])
            else:
                texts[-1] += " " + line
        return plain(" ".join(texts))

    def step(self, label):
        self.label = label
        self.s.mark(label)
        with open(self.spoken, errors="replace") as f:
            self.seen = len(f.read())

    def wait(self, found, failure):
        """Polls found() until it gives something, for a bounded time; the drill fails otherwise."""
        try:
            return self.s.wait(found, SAY_TIMEOUT, failure)
        except RuntimeError:
            self.failures.append(failure)
            self.s.mark("MISSED " + failure)
            raise Missed(failure) from None

    def hear(self, pattern, what):
        """Waits until Orca says something matching the pattern; gives the match."""
        m = self.wait(lambda: re.search(pattern, self.said()), "%s: not said (%s)" % (what, pattern))
        self.expected.append((self.label, re.escape(m.group(0))))
        return m

    def settle(self, quiet=1.0, limit=8.0):
        """Waits until Orca has been quiet for a moment, so that the next key does not cut it off."""
        end = time.monotonic() + limit
        size = -1
        still = time.monotonic()
        while time.monotonic() < end:
            now = os.path.getsize(self.spoken)
            if now != size:
                size, still = now, time.monotonic()
            elif time.monotonic() - still >= quiet:
                return
            time.sleep(0.1)

    def event(self, pattern, what):
        """Waits until the program sends an AT-SPI event matching the pattern."""
        self.wait(lambda: any(re.search(pattern, line) for line in self.s.events_since(self.events)),
                  "%s: no event (%s)" % (what, pattern))

    def open_file(self, item, path):
        self.step("open the Action menu")
        self.events = self.s.events_count()
        self.s.chord("alt", "a")
        self.event(r"focus: src=\[menu item 'Check'\]", "the Action menu")
        self.settle()
        self.step("choose %s" % item)
        self.events = self.s.events_count()
        self.s.press(item[0].lower())
        self.event(r"window:activate src=\[(dialog|file chooser)", "the file dialog")
        self.settle()
        self.s.press("ctrl+a")
        self.s.typ(path)
        self.settle(0.5)

    def act(self, label, typed="", key="Return", expect=None):
        """One step: types the text, presses the key, and waits until Orca says what is expected; gives the match."""
        self.step(label)
        if typed:
            self.s.typ(typed)
            self.settle(0.5)
        self.s.press(key)
        heard = self.hear(expect, label) if expect else None
        self.settle()
        return heard


# What the learner types and presses at each step of the check, and what Orca must say then.
CHECK_STEPS = [
    ("check: start (Return in the file dialog)", "", "Return", r"Question : house"),
    ("check: right answer Haus", "Haus", "Return", r"Question : tree"),
    ("check: wrong answer baum", "baum", "Return", r"Solution : Baum\b.*?Your answer : baum\. Only capital letters differ"),
    ("check: message closed (Return)", "", "Return", r"Question : tree"),
    ("check: solution retyped Baum", "Baum", "Return", r"Question : bridge"),
    ("check: where am I (KP_Enter)", "", "KP_Enter",
     r"Question : bridge\. Question number : 3/3\. Correct answers : 1/2 \(50%\)"),
    ("check: wrong answer Bruecke", "Bruecke", "Return",
     r"Solution : die Bruecke\b.*?Your answer : Bruecke, missing: die and a space"),
    ("check: message on bridge closed (Return)", "", "Return", r"Question : bridge"),
    ("check: last answer die Bruecke", "die Bruecke", "Return",
     r"finished your check with 33% correct answers.*?2 lines were missed at the first try"),
    ("check: end message closed (Return)", "", "Return", None),
]

QUESTION = r"Question : (word\d)"
EXAM_END = r"finished your exam with 50% \(mark 3.5\) correct answers"


def check(learner, path):
    learner.open_file("Check", path)
    for step in CHECK_STEPS:
        learner.act(*step)


def exam(learner, path):
    """Every other answer right; the questions come at random, so each is taken from what Orca said."""
    solutions = dict(EXAM)
    learner.open_file("Exam", path)
    question = learner.act("exam: start (Return in the file dialog)", expect=QUESTION).group(1)
    for k in range(1, 11):
        right = k % 2 == 1
        label = "exam %d: %s answer to %s" % (k, "right" if right else "wrong", question)
        after = EXAM_END if k == 10 else QUESTION
        if right:
            heard = learner.act(label, solutions[question], expect=after)
        else:
            learner.act(label, "nope", expect=r"Solution : %s\b.*?Your answer : nope" % solutions[question])
            heard = learner.act("exam %d: message closed (Return)" % k, expect=after)
        if k < 10:
            question = heard.group(1)
    learner.act("exam: end message closed (Return)")


def write_words(path, pairs):
    with open(path, "w", newline="") as f:
        f.write("".join("%s\t%s\r\n" % pair for pair in pairs))


def main():
    program, run = os.path.abspath(sys.argv[1]), sys.argv[2]
    files = os.path.abspath(run) + "-files"
    os.makedirs(files, exist_ok=True)
    write_words(os.path.join(files, "check.txt"), CHECK)
    write_words(os.path.join(files, "exam.txt"), EXAM)
    failures = []
    with OrcaSession([program], run, expect_title="Quibrell") as session:
        learner = Learner(session)
        try:
            check(learner, os.path.join(files, "check.txt"))
            exam(learner, os.path.join(files, "exam.txt"))
        except Missed:
            pass
        failures = learner.failures
        session.mark("END")
    steps = by_step(run, parse_speech(os.path.join(run, "orca-debug.out")))
    for label, items in steps:
        # Key echo and interruptions say nothing about the drill.
        said = [text for _, text in items if text != "[speech interrupted]" and not text.endswith(" ")]
        print("%-48s %s" % (label[:48], " | ".join(said)))
    # Said once: not lost, and not repeated by a second path to the screen reader.
    spoken_in = {label: plain(" ".join(text for _, text in items)) for label, items in steps}
    for label, pattern in learner.expected:
        times = len(re.findall(pattern, spoken_in.get(label, "")))
        if times != 1:
            failures.append("%s: '%s' said %d times" % (label, pattern.replace("\\", ""), times))
    for failure in failures:
        print("FAILED:", failure)
    print("screen reader drill:", "FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
