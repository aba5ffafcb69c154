// Which display start-up finds missing, for each way the environment may name one.
#include "platform/qt/StartupEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

namespace {

using Variables = std::map<std::string, std::optional<std::string>>;

// Sets the variables for the life of the object and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // A value of nullopt unsets the variable. Variables not listed keep what the surrounding
    // environment gives them, so a case has to name each one its result depends on.
    explicit ScopedEnvironment(const Variables& values) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name.c_str());
            // The old value is copied before Set runs, since changing the environment may
            // invalidate the pointer from getenv. A variable that was unset is saved as nullopt,
            // so that it is removed again and not left empty.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(name, value);
        }
    }
    ~ScopedEnvironment() {
        // This also undoes changes the tested code made to a listed variable, as in the bus test
        // below.
        for (const auto& [name, value] : m_saved) Set(name, value);
    }

private:
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Each case is one environment and a part of the reason expected from it. The X11 failures rely on
// no server listening on display :8765, and the Wayland ones on /nonexistent being absent. The
// last case checks the order of the reasons and the "; " between them as well.
TEST(StartupEnvironment, SaysWhichDisplayCannotBeOpened) {
    struct Case {
        const char* name;
        Variables env;
        const char* wantInReason;  // null: a display is there, or none is needed
    };
    const std::optional<std::string> unset;
    const Case cases[] = {
        {"offscreen needs no display",
         {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", unset}},
         nullptr},
        {"X11 without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", unset}}, "DISPLAY"},
        {"X11 on a display nobody serves",
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":8765"}},
         "\":8765\""},
        {"platform options are not part of its name",
         {{"QT_QPA_PLATFORM", "xcb:nomitshm"}, {"DISPLAY", ":8765"}},
         "\":8765\""},
        {"the session's X11 when nothing is chosen",
         {{"QT_QPA_PLATFORM", unset}, {"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":8765"}},
         "\":8765\""},
        {"Wayland without its socket",
         {{"QT_QPA_PLATFORM", "wayland"},
          {"WAYLAND_DISPLAY", "quorvel-none"},
          {"XDG_RUNTIME_DIR", "/nonexistent"}},
         "/nonexistent/quorvel-none"},
        {"Wayland without a runtime folder",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", unset}, {"XDG_RUNTIME_DIR", unset}},
         "XDG_RUNTIME_DIR"},
        {"a fallback list fails only when every entry does",
         {{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
         nullptr},
        {"and then names each",
         {{"QT_QPA_PLATFORM", "wayland;xcb"},
          {"WAYLAND_DISPLAY", "w"},
          {"XDG_RUNTIME_DIR", "/nonexistent"},
          {"DISPLAY", ":8765"}},
         "/nonexistent/w\" cannot be opened; the X display \":8765\""},
    };
    for (const Case& c : cases) {
        // Built anew in each round and destroyed at its end, so no case sees the variables of the
        // one before.
        ScopedEnvironment env(c.env);
        const std::optional<std::string> why = platform::WhyNoDisplay();
        if (!c.wantInReason) {
            EXPECT_FALSE(why) << c.name << ": " << why.value_or("");
        } else {
            // ASSERT leaves the test here because the next line dereferences why; the EXPECT above
            // can let the remaining cases run.
            ASSERT_TRUE(why) << c.name;
            EXPECT_NE(why->find(c.wantInReason), std::string::npos) << c.name << ": " << *why;
        }
    }
}

// The user id plays no part here, because XDG_RUNTIME_DIR is given and the path is built from it.
TEST(StartupEnvironment, NoAutolaunchedBusButAGivenOneStays) {
    {
        // The bus address is listed although it is only unset: that way its old value is saved,
        // and the address written by the call is gone after the block.
        ScopedEnvironment env(
            {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", "/run/user/4242"}});
        platform::AvoidSessionBusAutolaunch();
        EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/4242/bus");
    }
    // With an address present the function returns before it looks at the runtime folder, so that
    // variable need not be set.
    ScopedEnvironment env(Variables{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/given"}});
    platform::AvoidSessionBusAutolaunch();
    EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/tmp/given");
}

}  // namespace
