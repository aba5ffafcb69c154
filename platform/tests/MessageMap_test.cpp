// Message maps: derived tables first, chaining to the base's, and the default handling after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

// The handlers' shared log. Each check clears it first, or calls from earlier messages would show
// up in the comparison.
std::vector<std::string> g_calls;

class CBaseWnd : public CWnd {
public:
    // Virtual, so the base table's IDOK entry runs the derived override. OnPaint isn't virtual;
    // there the derived table's own entry decides.
    virtual void OnOK() { g_calls.push_back("base OnOK"); }
    void OnPaint() { g_calls.push_back("base OnPaint"); }
    void OnClose() { g_calls.push_back("base OnClose"); }
    void OnRange() { g_calls.push_back("base range"); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(7, OnRange)
    ON_WM_PAINT()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    void OnOK() override { g_calls.push_back("derived OnOK"); }
    void OnPaint() { g_calls.push_back("derived OnPaint"); }
    void OnSysCommand(UINT nID, LPARAM lParam) {
        g_calls.push_back("derived OnSysCommand " + std::to_string(nID) + " " +
                          std::to_string(lParam));
    }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1234); }
    void OnSeven() { g_calls.push_back("derived seven"); }

protected:
    DECLARE_MESSAGE_MAP()
};

// Has no entry for IDOK or WM_CLOSE, so those have to be found in the base's table. Command 7 is
// in both tables, which tests the order of the search.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_WM_PAINT()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(7, OnSeven)
END_MESSAGE_MAP()

struct DispatchCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The exact calls in order; an empty list means that no handler may run.
    std::vector<std::string> want;
};

TEST(MessageMap, DerivedTableFirstThenBase) {
    // MAKEWPARAM puts the command in the low word and the notification code in the high word, so
    // (IDOK, 5) is 0x00050001: a known command with a code that isn't BN_CLICKED. 0xF060 is 61536
    // in the log's decimal.
    const DispatchCase cases[] = {
        {"derived entry hides the base's", WM_PAINT, 0, 0, {"derived OnPaint"}},
        {"base entry reached through the chain", WM_CLOSE, 0, 0, {"base OnClose"}},
        {"base command entry calls the virtual",
         WM_COMMAND,
         MAKEWPARAM(IDOK, BN_CLICKED),
         0,
         {"derived OnOK"}},
        {"derived command entry before the base's",
         WM_COMMAND,
         MAKEWPARAM(7, BN_CLICKED),
         0,
         {"derived seven"}},
        {"parameters reach the handler",
         WM_SYSCOMMAND,
         0xF060,
         42,
         {"derived OnSysCommand 61536 42"}},
        {"unknown command goes nowhere", WM_COMMAND, MAKEWPARAM(99, BN_CLICKED), 0, {}},
        {"other notification code is not a click", WM_COMMAND, MAKEWPARAM(IDOK, 5), 0, {}},
    };
    CDerivedWnd wnd;
    for (const auto& c : cases) {
        g_calls.clear();
        wnd.SendMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(g_calls, c.want) << c.name;
    }
}

TEST(MessageMap, ResultsAndCommandRouting) {
    CDerivedWnd wnd;
    EXPECT_EQ(wnd.SendMessage(WM_QUERYDRAGICON), 0x1234);
    // Returns whether a handler was found, and also runs it, so this line logs "derived OnOK".
    EXPECT_TRUE(wnd.OnCmdMsg(IDOK, BN_CLICKED));
    EXPECT_FALSE(wnd.OnCmdMsg(IDCANCEL, BN_CLICKED));
    CBaseWnd base;
    // Drops that entry, which would otherwise come first in the list compared below.
    g_calls.clear();
    base.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    base.SendMessage(WM_PAINT);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base range", "base OnPaint"}));
    EXPECT_EQ(base.FindMessageEntry(WM_SYSCOMMAND, 0, 0), nullptr) << "only the derived has one";
}

}  // namespace
