// What a Windows screen reader is told of one of the tool's windows, asked of UI Automation's
// own client as NVDA and Narrator ask it: each element's control type and name, whether it has
// the keyboard focus, and the help text, full description and labelled-by element that they
// read after the name. Run under Wine by uia_test.py.
//
//   uia_client --probe         says whether this system has a UI Automation client
//   uia_client WINDOW SECONDS  prints the tree of the top-level window named WINDOW, one element
//                              a line, two spaces deeper for each level:
//                              TYPE "NAME" [focused] [help "…"] [description "…"] [labelled by "…"]
//
// Exit status: 0 done; 77 this Wine has no UI Automation client (Wine before 10, which the
// tests skip); 2 no window of that name; 3 the program did not answer within SECONDS; 1 any
// other failure. Each failure is one line on the standard error.
//
// Wine 10 serves names, control types, children and the has-keyboard-focus flag through
// ElementFromHandle, GetCurrentPropertyValueEx and FindAll, and only those calls are made: its
// GetCurrentPropertyValue, patterns, view walkers and typed getters (CurrentHelpText and the
// like) are stubs, and its desktop element has no children.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <oleauto.h>
#include <shellapi.h>
#include <uiautomationclient.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

// The interfaces as far as this client calls them, in their documented order (the older
// mingw-w64 headers declare only the identifiers); the slots it never calls are placeholders.
// Not in an unnamed namespace: there the compiler, seeing no class that implements them, would
// take every call for a call of a pure virtual function.
namespace uia {

enum TreeScope { TreeScopeChildren = 2 };

struct Condition : IUnknown {};
struct Element;

struct ElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, Element** element) = 0;
};

struct Element : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(TreeScope scope, Condition* condition,
                                                Element** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(TreeScope scope, Condition* condition,
                                              ElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID id, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID id, BOOL ignoreDefault,
                                                                VARIANT* value) = 0;
};

struct Automation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements() = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(Element** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(Condition** condition) = 0;
};

} // namespace uia

namespace {

using uia::Automation;
using uia::Condition;
using uia::Element;
using uia::ElementArray;
using uia::TreeScopeChildren;

constexpr CLSID CUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID IIDAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr IID IIDElement = {
    0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};

// Control types by their identifiers, 50000 onwards, as screen readers say them.
constexpr const char* ControlTypes[] = {
    "button",       "calendar",     "check box",  "combo box",     "edit",      "hyperlink",
    "image",        "list item",    "list",       "menu",          "menu bar",  "menu item",
    "progress bar", "radio button", "scroll bar", "slider",        "spinner",   "status bar",
    "tab",          "tab item",     "text",       "tool bar",      "tool tip",  "tree",
    "tree item",    "custom",       "group",      "thumb",         "data grid", "data item",
    "document",     "split button", "window",     "pane",          "header",    "header item",
    "table",        "title bar",    "separator",  "semantic zoom", "app bar"};
constexpr int FirstControlType = 50000;

template <typename T> struct Owned {
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (p) {
            p->Release();
        }
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

[[noreturn]] void Fail(int status, const std::string& line) {
    std::fprintf(stderr, "uia_client: %s\n", line.c_str());
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(status));
}

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

std::string Utf8(const wchar_t* text, int length) {
    if (!text || length <= 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string WineVersion() {
    using Getter = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<Getter>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                     : nullptr;
    return get ? get() : "";
}

// The client, or the one line that says why there is none: only a Wine older than 10, which
// has none, is a skip; anywhere else its absence is a failure.
Automation* NewAutomation() {
    Automation* automation = nullptr;
    const HRESULT hr = CoCreateInstance(CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IIDAutomation,
                                        reinterpret_cast<void**>(&automation));
    if (SUCCEEDED(hr) && automation) {
        return automation;
    }
    const std::string wine = WineVersion();
    const std::string line =
        (wine.empty() ? std::string("this Windows") : "Wine " + wine) +
        " has no UI Automation client (CoCreateInstance of CUIAutomation: " + Hex(hr) + ")";
    Fail(!wine.empty() && std::atoi(wine.c_str()) < 10 ? 77 : 1, line);
}

VARIANT Property(Element* element, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = element->GetCurrentPropertyValueEx(id, FALSE, &value);
    if (FAILED(hr)) {
        Fail(1, "reading property " + std::to_string(id) + " failed: " + Hex(hr));
    }
    return value;
}

std::string Text(Element* element, PROPERTYID id) {
    VARIANT value = Property(element, id);
    std::string text;
    if (value.vt == VT_BSTR) {
        text = Utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
    }
    VariantClear(&value);
    return text;
}

bool Flag(Element* element, PROPERTYID id) {
    VARIANT value = Property(element, id);
    const bool set = value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return set;
}

std::string ControlType(Element* element) {
    VARIANT value = Property(element, UIA_ControlTypePropertyId);
    const int type = value.vt == VT_I4 ? value.lVal : 0;
    VariantClear(&value);
    const int index = type - FirstControlType;
    if (index >= 0 && index < int(std::size(ControlTypes))) {
        return ControlTypes[index];
    }
    return "control type " + std::to_string(type);
}

// The name of the element that labels this one, when there is one. Qt serves no LabeledBy, and
// Wine 10 answers a provider's empty value for it with E_FAIL rather than with no element.
std::string LabelledBy(Element* element) {
    VARIANT value;
    VariantInit(&value);
    std::string name;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(UIA_LabeledByPropertyId, FALSE, &value)) &&
        value.vt == VT_UNKNOWN && value.punkVal) {
        Owned<Element> label;
        if (SUCCEEDED(
                value.punkVal->QueryInterface(IIDElement, reinterpret_cast<void**>(label.out())))) {
            name = Text(label.p, UIA_NamePropertyId);
        }
    }
    VariantClear(&value);
    return name;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

class Reader {
public:
    explicit Reader(Automation* automation) : automation_(automation) {
        const HRESULT hr = automation_->CreateTrueCondition(all_.out());
        if (FAILED(hr)) {
            Fail(1, "CreateTrueCondition failed: " + Hex(hr));
        }
    }

    // The top-level window of that name, or null. Wine 10's desktop element has no children, so
    // the window is found as a screen reader finds the one that comes to the front: by its handle.
    Element* Window(const std::string& name) {
        struct Search {
            std::string name;
            HWND found = nullptr;
        } search{name};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                auto* search = reinterpret_cast<Search*>(parameter);
                wchar_t title[512];
                const int length = GetWindowTextW(window, title, int(std::size(title)));
                if (IsWindowVisible(window) && Utf8(title, length) == search->name) {
                    search->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) {
            return nullptr;
        }
        Element* window = nullptr;
        const HRESULT hr = automation_->ElementFromHandle(search.found, &window);
        if (FAILED(hr) || !window) {
            Fail(1, "ElementFromHandle failed for " + Quoted(name) + ": " + Hex(hr));
        }
        return window;
    }

    void Print(Element* element, int depth, std::string& out) {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += ControlType(element) + ' ' + Quoted(Text(element, UIA_NamePropertyId));
        if (Flag(element, UIA_HasKeyboardFocusPropertyId)) {
            line += " focused";
        }
        const std::string help = Text(element, UIA_HelpTextPropertyId);
        if (!help.empty()) {
            line += " help " + Quoted(help);
        }
        const std::string description = Text(element, UIA_FullDescriptionPropertyId);
        if (!description.empty()) {
            line += " description " + Quoted(description);
        }
        const std::string label = LabelledBy(element);
        if (!label.empty()) {
            line += " labelled by " + Quoted(label);
        }
        out += line + '\n';
        Owned<ElementArray> children;
        const int count = Children(element, children);
        for (int i = 0; i < count; ++i) {
            Owned<Element> child;
            if (SUCCEEDED(children->GetElement(i, child.out())) && child.p) {
                Print(child.p, depth + 1, out);
            }
        }
    }

private:
    int Children(Element* element, Owned<ElementArray>& children) {
        const HRESULT hr = element->FindAll(TreeScopeChildren, all_.p, children.out());
        if (FAILED(hr)) {
            Fail(1, "FindAll of the children failed: " + Hex(hr));
        }
        int count = 0;
        if (children.p) {
            children->get_Length(&count);
        }
        return count;
    }

    Automation* automation_;
    Owned<Condition> all_;
};

struct Job {
    bool probe = false;
    std::string window;
    std::string out;
    int status = 0;
};

DWORD WINAPI Run(void* parameter) {
    auto* job = static_cast<Job*>(parameter);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        Fail(1, "CoInitializeEx failed");
    }
    Automation* automation = NewAutomation();
    if (job->probe) {
        job->out = "UI Automation client: " +
                   (WineVersion().empty() ? std::string("Windows") : "Wine " + WineVersion()) +
                   '\n';
    } else {
        Reader reader(automation);
        Element* window = reader.Window(job->window);
        if (!window) {
            job->status = 2;
        } else {
            reader.Print(window, 0, job->out);
            window->Release();
        }
    }
    automation->Release();
    CoUninitialize();
    return 0;
}

} // namespace

int main() {
    setvbuf(stderr, nullptr, _IONBF, 0);
    Job job;
    int seconds = 20;
    int argc = 0;
    // The window's name as given, whatever the program's code page.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc == 2 && std::wstring(argv[1]) == L"--probe") {
        job.probe = true;
    } else if (argv && argc == 3) {
        job.window = Utf8(argv[1], int(std::wcslen(argv[1])));
        seconds = std::atoi(Utf8(argv[2], int(std::wcslen(argv[2]))).c_str());
    } else {
        std::fprintf(stderr, "usage: uia_client --probe | uia_client WINDOW SECONDS\n");
        return 1;
    }
    LocalFree(argv);
    // A program that has stopped answering holds the client's calls for ever: the client ends
    // on its own time, saying so.
    HANDLE worker = CreateThread(nullptr, 0, Run, &job, 0, nullptr);
    if (!worker) {
        Fail(1, "CreateThread failed");
    }
    if (WaitForSingleObject(worker, static_cast<DWORD>(seconds > 0 ? seconds : 20) * 1000) !=
        WAIT_OBJECT_0) {
        Fail(3, job.probe ? "UI Automation did not answer in " + std::to_string(seconds) + " s"
                          : "the program did not answer UI Automation in " +
                                std::to_string(seconds) + " s (window " + Quoted(job.window) + ")");
    }
    CloseHandle(worker);
    if (job.status == 2) {
        Fail(2, "no window named " + Quoted(job.window));
    }
    std::fwrite(job.out.data(), 1, job.out.size(), stdout);
    std::fflush(stdout);
    return 0;
}
