"""What a screen reader hears: starts the real tool in a throw-away desktop, works it with the
keyboard alone (xdotool), and reads every window and message box through the accessibility bus
(AT-SPI, as Orca does): each control's role, spoken name, labels and the states that matter.

    screen_reader_test.py TOOL SCENARIO --facts FACTS.json [--dump] [--timeout SECONDS]

--dump prints what is heard instead of comparing it. FACTS.json holds the build's version label
and fixed texts (the build writes it). --timeout bounds the whole run (default 90 seconds).
"""

import argparse
import difflib
import json
import os
import subprocess
import sys
import textwrap
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "desktops"))
sys.dont_write_bytecode = True  # nothing written into the source tree

import desktops  # noqa: E402

TIMEOUT = 20  # seconds for any one thing to happen

ABOUT = "About Tolvane Script Generator"


def use_facts(path):
    """The build's version label and fixed texts, and the captions made with the credit."""
    global FACTS, CREDIT, MAIN, WEAPS, OUTPUT
    with open(path, encoding="utf-8") as f:
        FACTS = json.load(f)
    CREDIT = FACTS["author_credit"]
    MAIN = "Tolvane Script Generator - " + CREDIT
    WEAPS = "Tolvane Script Generator - Weapons - " + CREDIT
    OUTPUT = "Tolvane Script Generator - Output - " + CREDIT


class Failure(Exception):
    pass


def quoted(text):
    return json.dumps(text, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    # Optional here, so that an unknown option is what a run with one is told about.
    parser.add_argument("tool", nargs="?")
    parser.add_argument("scenario", nargs="?", choices=sorted(SCENARIOS))
    parser.add_argument("--dump", action="store_true")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--facts")
    args = parser.parse_args()
    if not args.scenario or not args.facts:
        parser.error("TOOL, SCENARIO and --facts are needed")
    use_facts(args.facts)
    if not args.inside:
        command = [sys.executable, os.path.abspath(__file__), "--inside", args.tool,
                   args.scenario, "--facts", args.facts] + (["--dump"] if args.dump else [])
        sys.exit(desktops.run("x11-a11y", args.timeout, command))
    sys.exit(Inside(args.tool, args.dump).run(SCENARIOS[args.scenario]))


class Inside:
    """Runs in the throw-away desktop: starts the tool and plays one scenario."""

    def __init__(self, tool, dump):
        # Only now, with the desktop's buses in the environment.
        global pyatspi
        import pyatspi
        # A busy machine may take longer than the library's 0.8 s to answer.
        pyatspi.Atspi.set_timeout(10000, 20000)
        self.tool_path = tool
        self.dump = dump
        self.tool = None
        self.app = None

    def run(self, scenario):
        log = open(os.path.join(os.environ["HOME"], "tool.log"), "w+")
        try:
            self.tool = subprocess.Popen([self.tool_path], stdout=log, stderr=log,
                                         preexec_fn=desktops.die_with_parent)
            self.app = self.wait(self.find_app, "the tool on the accessibility bus")
            # Every answer fresh from the tool, never from the bus library's cache.
            self.app.set_cache_mask(pyatspi.Atspi.Cache.NONE)
            try:
                self.wait_window(MAIN, focus="Go!", timeout=5)
            except Failure:
                # Started without a user's action, the first window may be left unfocused by
                # the window manager (seen with Qt 6.8); a user then clicks it.
                print("note: the start window was not active; activating it", flush=True)
                subprocess.run(["xdotool", "search", "--pid", str(self.tool.pid), "--name",
                                "^" + MAIN + "$", "windowactivate"], timeout=30,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.wait_window(MAIN, focus="Go!")
            scenario(self)
            print("PASS", flush=True)
            return 0
        except Exception as error:
            print(f"FAIL: {error}" if isinstance(error, Failure) else
                  "FAIL: " + traceback.format_exc(), flush=True)
            self.screenshot()
            log.seek(0)
            output = log.read().strip()
            if output:
                print("-- the tool's output:\n" + output, flush=True)
            return 1
        finally:
            if self.tool is not None:
                self.tool.kill()
                self.tool.wait()
            log.close()

    def screenshot(self):
        name = f"accessibility-failure-{os.getpid()}.png"
        try:
            subprocess.run(["import", "-window", "root", name], timeout=10,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print(f"screenshot: {os.path.abspath(name)}", flush=True)
        except (OSError, subprocess.SubprocessError):
            pass

    # -- waiting -------------------------------------------------------------------------------

    def wait(self, condition, what, timeout=TIMEOUT):
        def checked():
            if self.tool.poll() is not None:
                raise Failure(f"the tool ended (status {self.tool.returncode}) while waiting "
                              f"for {what}")
            try:
                return condition()
            except Exception:  # the tree changes while it is read
                return None
        try:
            return desktops.wait_for(checked, timeout, what)
        except desktops.DesktopError as error:
            raise Failure(str(error)) from None

    def find_app(self):
        screen = pyatspi.Registry.getDesktop(0)
        for i in range(screen.childCount):
            app = screen.getChildAtIndex(i)
            if app is not None and app.name == "Tolvane Script Generator":
                return app
        return None

    def window(self, name):
        for i in range(self.app.childCount):
            w = self.app.getChildAtIndex(i)
            if w is not None and w.name == name:
                return w
        return None

    def wait_window(self, name, focus=None, timeout=TIMEOUT):
        """Waits until the window is open and active, with the focus on the named control."""
        seen = []

        def ready():
            w = self.window(name)
            seen[:] = [w is not None and w.getState().contains(pyatspi.STATE_ACTIVE),
                       w is not None and self.focused_name(w)]
            if w is None or not w.getState().contains(pyatspi.STATE_ACTIVE):
                return None
            return w if focus is None or self.focused_name(w) == focus else None
        try:
            return self.wait(ready, f'"{name}" active with the focus on "{focus}"', timeout)
        except Failure as error:
            raise Failure(f"{error} (last seen: active {seen[0]}, focus on {seen[1]!r})"
                          if seen else str(error)) from None

    def wait_closed(self, name):
        self.wait(lambda: self.window(name) is None, f'"{name}" to close')

    def focused_name(self, root):
        # Not in what is hidden: Qt 6.8 calls the current row of a closed list focused.
        def focused(o):
            states = o.getState()
            return (states.contains(pyatspi.STATE_FOCUSED) and
                    o.getRole() != pyatspi.ROLE_PANEL)
        found = self.find(root, focused, lambda o: not o.getState().contains(
            pyatspi.STATE_SHOWING))
        return found.name if found is not None else None

    def find(self, root, test, prune=lambda o: False):
        """The first object at or below root that passes test, not looking below what prune
        picks."""
        if test(root):
            return root
        if prune(root):
            return None
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is not None:
                found = self.find(child, test, prune)
                if found is not None:
                    return found
        return None

    # -- the keyboard --------------------------------------------------------------------------

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=30)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "5", text], check=True, timeout=30)

    def tab_to(self, window, name):
        """Moves the focus with Tab, as a keyboard user does, until it is on the named control."""
        w = self.window(window)
        for _ in range(40):
            now = self.focused_name(w)
            if now == name:
                return
            self.key("Tab")
            self.wait(lambda: self.focused_name(w) not in (None, now),
                      f'the focus to move on from "{now}"')
        raise Failure(f'Tab never reached "{name}" in "{window}"')

    def is_checked(self, window, option):
        def checked():
            w = self.window(window)
            found = self.find(w, lambda o: o.name == option and o.getRole() in (
                pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX))
            return (found is not None and found.getState().contains(pyatspi.STATE_CHECKED) and
                    self.focused_name(w) == option)
        self.wait(checked, f'"{option}" focused and checked')

    def type_into(self, window, box, text):
        self.tab_to(window, box)
        self.type(text)

        def typed():
            found = self.find(self.window(window), lambda o: o.name == box and
                              o.getRole() == pyatspi.ROLE_TEXT)
            return self.text_of(found) == text
        self.wait(typed, f'"{text}" in "{box}"')

    # -- what is heard -------------------------------------------------------------------------

    STATES = (("active", "STATE_ACTIVE"), ("focused", "STATE_FOCUSED"),
              ("checked", "STATE_CHECKED"), ("editable", "STATE_EDITABLE"),
              ("read only", "STATE_READ_ONLY"), ("default", "STATE_IS_DEFAULT"))

    def text_of(self, accessible):
        try:
            text = accessible.queryText()
        except NotImplementedError:
            return None
        return text.getText(0, text.characterCount)

    # The roles by their AT-SPI values, in the words of at-spi2-core 2.46; later versions print
    # some differently ("button" for a push button).
    ROLES = {"ROLE_ALERT": "alert", "ROLE_COMBO_BOX": "combo box", "ROLE_DIALOG": "dialog",
             "ROLE_FILLER": "filler", "ROLE_FRAME": "frame", "ROLE_IMAGE": "image",
             "ROLE_LABEL": "label", "ROLE_LIST": "list", "ROLE_LIST_ITEM": "list item",
             "ROLE_MENU": "menu", "ROLE_MENU_BAR": "menu bar", "ROLE_MENU_ITEM": "menu item",
             "ROLE_PANEL": "panel", "ROLE_POPUP_MENU": "popup menu",
             "ROLE_PUSH_BUTTON": "push button", "ROLE_RADIO_BUTTON": "radio button",
             "ROLE_SCROLL_BAR": "scroll bar", "ROLE_SEPARATOR": "separator", "ROLE_TEXT": "text",
             "ROLE_GROUPING": "grouping", "ROLE_WINDOW": "window"}

    def role_word(self, accessible):
        role = accessible.getRole()
        for name, word in self.ROLES.items():
            if getattr(pyatspi, name, None) == role:
                return word
        return f"role {int(role)}"

    def outline(self, accessible, depth=0, hidden=False):
        """One line for each object: role, spoken name, states that matter, text, and labels.
        The focus is that of a control: not of a panel holding it (Qt 6.4 says so of a message
        box's row of buttons), nor of anything hidden (Qt 6.8 of a closed list's row)."""
        role = self.role_word(accessible)
        states = accessible.getState()
        line = "  " * depth + role + " " + quoted(accessible.name)
        shown = [word for word, state in self.STATES
                 if states.contains(getattr(pyatspi, state)) and
                 not (word == "read only" and role in ("label", "image")) and
                 not (word == "focused" and (hidden or role == "panel"))]
        if not states.contains(pyatspi.STATE_SHOWING):
            shown.append("not showing")
        if not states.contains(pyatspi.STATE_ENABLED):
            shown.append("disabled")
        if shown:
            line += " [" + ", ".join(shown) + "]"
        if role == "text":
            line += " = " + quoted(self.text_of(accessible))
        labels = []
        for relation in accessible.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        if labels:
            line += " <- " + ", ".join(quoted(label)
                                       for label in labels)
        lines = [line]
        count = accessible.childCount
        if count < 0:
            raise Failure("no answer for the children of " + line.strip())
        hidden = hidden or not states.contains(pyatspi.STATE_SHOWING)
        for i in range(count):
            lines += self.outline(accessible.getChildAtIndex(i), depth + 1, hidden)
        return lines

    def hears(self, name, expected):
        """Waits until the window reads as expected; shows the difference if it never does."""
        last = []

        def same():
            w = self.window(name)
            if w is None:
                return False
            last[:] = self.outline(w)
            return last == expected

        if self.dump:
            def settled():  # the same twice running
                before = self.outline(self.window(name))
                time.sleep(0.2)
                return before == self.outline(self.window(name)) and before
            print("\n".join(self.wait(settled, f'"{name}" to settle')), flush=True)
            return
        try:
            self.wait(same, f'"{name}" to read as expected')
        except Failure:
            diff = difflib.unified_diff(expected, last, "expected", "heard", lineterm="")
            raise Failure(f'"{name}" does not read as expected:\n' + "\n".join(diff)) from None


# -- what should be heard ---------------------------------------------------------------------
# One line for each object, as outline() writes it: role, spoken name, [states that matter],
# = text of a text box, <- the labels it is labelled by.

def heard(text):
    return textwrap.dedent(text).strip("\n").splitlines()


def marked(*states):
    states = [s for s in states if s]
    return " [" + ", ".join(states) + "]" if states else ""


def pressed_by_enter(button, focus):
    """The focused push button is the one Enter presses: its window's default button."""
    return marked("focused", "default") if button == focus else ""


def main_window_heard():
    return heard(f"""
        frame "{MAIN}" [active]
          filler ""
            image "Tolvane Script Generator banner"
            panel "Welcome! Choose a option below..."
              label "Currently there is only a Weapon Generator. More will come in later releases." <- "Welcome! Choose a option below..."
              label "Weapon Generator" <- "Welcome! Choose a option below..."
              push button "Go!" [focused, default] <- "Weapon Generator", "Welcome! Choose a option below..."
          menu bar ""
            menu item "File"
              popup menu "" [not showing]
                menu item "Exit" [not showing]
            menu item "Help"
              popup menu "" [not showing]
                menu item "About" [not showing]
        """)


def about_window_heard(focus):
    def button(name):
        return "push button " + quoted(name) + pressed_by_enter(name, focus)
    return heard(f"""
        dialog "{ABOUT}" [active]
          image "Tolvane Script Generator icon"
          label "Tolvane Script Generator {FACTS["version_label"]}"
          label "{CREDIT}\\n{FACTS["site_address"]}"
          label "Note from me: Basicly I made this program to aid newbies and vet's alike in making scripts for tolvane. Yes it may be sort of simple but something like this certaintly does save alot of time! I will add more and more to this program overtime."
          separator ""
          separator ""
          label {quoted(FACTS["legal_warning"])}
          {button("OK")}
          {button("System Info...")}
        """)


def message_box_heard(title, prompt, icon, buttons, focus):
    # The box is an alert (a dialog when it asks a question) named by its title and read out by
    # its prompt; the row of buttons
    # holds the focus of the button in it; with no icon, the icon's place is hidden.
    icon_line = 'image ""' if icon else 'label "" [not showing]'
    kind = "dialog" if "No" in buttons else "alert"
    lines = [f'{kind} "{title}" [active]', "  " + icon_line, f'  label "{prompt}"',
             '  panel ""']
    lines += [f'    push button "{b}"' + pressed_by_enter(b, focus) for b in buttons]
    return lines


# What the tests expect, kept once for every language in tests/data.
DATA = os.path.join(HERE, "..", "data")
with open(os.path.join(DATA, "graphics.txt"), encoding="utf-8") as f:
    GRAPHICS = f.read().splitlines()
with open(os.path.join(DATA, "moss-sword-fields.tsv"), encoding="utf-8") as f:
    MOSS_SWORD = {name: value for _, name, value in
                  (line.split("\t") for line in f.read().splitlines())}


def weapon_window_heard(focus, checked=(), values=None, locked=False, graphic=None):
    """The weapon window with the focus on one control, these options checked, these texts
    typed, and the crafting boxes locked or not."""
    values = values or {}

    def option(name, frame):
        return (f'radio button "{name}"' + marked("focused" if name == focus else "",
                                                  "checked" if name in checked else ""))

    def box(name, label, crafting=False):
        labels = (f'"{label}", ' if label else "") + '"Main Settings"'
        return (f'text "{name}"' + marked("focused" if name == focus else "", "editable",
                                          "read only" if crafting and locked else "") +
                " = " + quoted(values.get(name, "")) + " <- " + labels)

    def button(name):
        return (f'push button "{name}"' + pressed_by_enter(name, focus) +
                ' <- "Finish - Make sure all fields are filled out!"')

    # The closed list names every graphic, as a menu of them; the box itself is named by its
    # name, and labelled by its frame.
    combo = "Graphic ID"
    graphics = "\n".join(" " * 16 + "menu item " + quoted(g) for g in GRAPHICS)
    return heard(f"""
        frame "{WEAPS}" [active]
          panel "Weapon Type"
            {option("Sword", "Weapon Type")}
            {option("Mace", "Weapon Type")}
            {option("Bow", "Weapon Type")}
            {option("Axe", "Weapon Type")}
            {option("Staff", "Weapon Type")}
          panel "Misc Settings"
            panel "How Many Hands?"
              {option("Two", "How Many Hands?")}
              {option("One", "How Many Hands?")}
            panel "Craftable?"
              {option("Yes", "Craftable?")}
              {option("No", "Craftable?")}
          panel "Main Settings"
            label "Defname (ex. i_new_sword)" <- "Main Settings"
            {box("Definition name", "Defname (ex. i_new_sword)")}
            label "Weapon Name (Moss Sword)" <- "Main Settings"
            {box("Weapon name", "Weapon Name (Moss Sword)")}
            label "Color Code (ex. 025)" <- "Main Settings"
            {box("Color code", "Color Code (ex. 025)")}
            label "Damage (Min | Max)" <- "Main Settings"
            {box("Damage minimum", None)}
            {box("Damage maximum", None)}
            label "Required Strength" <- "Main Settings"
            {box("Required strength", "Required Strength")}
            label "Weight" <- "Main Settings"
            {box("Weight", "Weight")}
            label "Weapons HP @ Create" <- "Main Settings"
            {box("Weapon hit points at creation", "Weapons HP @ Create")}
            label "Resources (Amount | Itemdef)" <- "Main Settings"
            {box("Resource amount", None, crafting=True)}
            {box("Resource definition name", None, crafting=True)}
            label "Amount of Blacksmithing Needed" <- "Main Settings"
            {box("Amount of blacksmithing needed", "Amount of Blacksmithing Needed", crafting=True)}
          panel "Graphic ID"
            combo box "{combo}"{marked("focused" if focus == "Graphic ID" else "")} <- "Graphic ID"
              popup menu "" [not showing]
{graphics}
          panel "Finish - Make sure all fields are filled out!"
            {button("Generate!")}
            {button("Reset Fields")}
            {button("Back Home")}
        """)


def output_window_heard(focus):
    text = focus == "Generated script"
    # The box shows each CR LF as one line break.
    script_as_shown = moss_sword_script().replace("\r\n", "\n")
    return heard(f"""
        frame "{OUTPUT}" [active]
          panel ""
            text "Generated script"{marked("focused" if text else "", "read only")} = {quoted(script_as_shown)}
              filler ""{marked("focused" if text else "")}
              filler "" [not showing]
                scroll bar "" [not showing]
              filler ""
                scroll bar ""
          push button "OK"{pressed_by_enter("OK", focus)}
        """)


# Sword, One, No; the values above; Longsword. CR LF and all: read as bytes.
def moss_sword_script():
    with open(os.path.join(DATA, "moss-sword.txt"), "rb") as f:
        return f.read().decode("utf-8")


# -- the scenarios -----------------------------------------------------------------------------

def start_window(t):
    t.hears(MAIN, main_window_heard())


def system_info_program():
    """The program System Info starts on this machine, if any: the same search as the tool's."""
    for program in ("hardinfo2", "hardinfo", "kinfocenter", "lshw-gtk"):
        for folder in ("/usr/local/bin", "/usr/bin", "/bin"):
            path = os.path.join(folder, program)
            if os.path.isfile(path) and os.access(path, os.X_OK):
                return path
    return None


def about_window(t):
    # Help > About from the keyboard; Tab then Enter starts System Info, Escape closes.
    t.key("alt+h")
    t.key("a")
    t.wait_window(ABOUT, focus="OK")
    t.hears(ABOUT, about_window_heard("OK"))
    t.key("Tab")
    t.wait_window(ABOUT, focus="System Info...")
    t.hears(ABOUT, about_window_heard("System Info..."))
    program = system_info_program()
    if program:
        print(f"note: Enter on System Info is left out: it would start {program}", flush=True)
    else:
        t.key("Return")
        box = "Tolvane Script Generator"
        t.wait_window(box, focus="OK")
        t.hears(box, message_box_heard(box, "System Information Is Unavailable At This Time",
                                       False, ["OK"], "OK"))
        t.key("Return")
        t.wait_window(ABOUT, focus="System Info...")
    t.key("Escape")
    t.wait_closed(ABOUT)
    t.wait_window(MAIN, focus="Go!")


def fill_in_moss_sword(t):
    # Tab stops once in each group of options; the arrow keys move within it.
    t.key("space")
    t.is_checked(WEAPS, "Sword")
    t.tab_to(WEAPS, "Two")
    t.key("Down", "space")
    t.is_checked(WEAPS, "One")
    t.tab_to(WEAPS, "Yes")
    t.key("Down", "space")
    t.is_checked(WEAPS, "No")
    for box, text in MOSS_SWORD.items():
        t.type_into(WEAPS, box, text)
    t.tab_to(WEAPS, "Graphic ID")
    t.key("Home", "Down", "Down")


def weapon_window(t):
    # Enter on Go!, every choice and box from the keyboard, then Enter on Reset Fields.
    t.key("Return")
    t.wait_window(WEAPS, focus="Sword")
    t.hears(WEAPS, weapon_window_heard("Sword"))
    fill_in_moss_sword(t)
    chosen = ("Sword", "One", "No")
    t.hears(WEAPS, weapon_window_heard("Graphic ID", chosen, MOSS_SWORD, True, "Longsword"))
    t.tab_to(WEAPS, "Reset Fields")
    t.key("Return")
    box = "Reset Generator"
    t.wait_window(box, focus="OK")
    t.hears(box, message_box_heard(box, "Values Reset!", True, ["OK"], "OK"))
    t.key("Return")
    t.wait_window(WEAPS, focus="Reset Fields")
    t.hears(WEAPS, weapon_window_heard("Reset Fields", chosen, {}, True, "Longsword"))


def output_window(t):
    # Enter on Generate!, then on OK, and Yes: back to the weapon window as it was.
    t.key("Return")
    t.wait_window(WEAPS, focus="Sword")
    fill_in_moss_sword(t)
    t.tab_to(WEAPS, "Generate!")
    t.key("Return")
    t.wait_window(OUTPUT, focus="Generated script")
    t.hears(OUTPUT, output_window_heard("Generated script"))
    t.tab_to(OUTPUT, "OK")
    t.hears(OUTPUT, output_window_heard("OK"))
    t.key("Return")
    box = "Exit?"
    t.wait_window(box, focus="Yes")
    t.hears(box, message_box_heard(box, "Do you want to make another?", True, ["Yes", "No"],
                                   "Yes"))
    t.key("Return")
    t.wait_closed(OUTPUT)
    t.wait_window(WEAPS, focus="Generate!")
    t.hears(WEAPS, weapon_window_heard("Generate!", ("Sword", "One", "No"), MOSS_SWORD, True,
                                       "Longsword"))


SCENARIOS = {
    "startWindow": start_window,
    "aboutWindow": about_window,
    "weaponWindow": weapon_window,
    "outputWindow": output_window,
}

if __name__ == "__main__":
    main()
