// Tests of the busy pointer: up once an operation has run half a second, down again however the
// operation ends, and never for one that ends sooner.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/qt/BusyPointer.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/TextCodec.h"

namespace {

using platform::BusyPointer;

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool BusyShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor && BusyPointer::Shown();
}

TEST(BusyPointer, ComesUpAfterHalfASecondAndGoesWhenTheOperationEnds) {
    {
        BusyPointer::Scope operation;
        BusyPointer::Poll();
        EXPECT_FALSE(BusyShown()) << "not at once";
        Wait(550);
        BusyPointer::Poll();
        EXPECT_TRUE(BusyShown());
        {
            BusyPointer::Scope inner;  // a part of the same operation
            BusyPointer::Poll();
        }
        EXPECT_TRUE(BusyShown()) << "up until the outermost operation ends";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(BusyPointer::Shown());
}

TEST(BusyPointer, GoesWhenTheOperationThrows) {
    try {
        BusyPointer::Scope operation;
        Wait(550);
        BusyPointer::Poll();
        ASSERT_TRUE(BusyShown());
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyPointer, NeverForAQuickOperationOrOutsideOne) {
    {
        BusyPointer::Scope operation;
        BusyPointer::Poll();
    }
    Wait(550);
    BusyPointer::Poll();  // no operation runs: the clock of the last one means nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        BusyPointer::Scope next;  // a new operation starts its own clock
        BusyPointer::Poll();
        EXPECT_FALSE(BusyShown());
    }
}

// A code page that is slow to start reading and notes whether the busy pointer was up while it
// read: bytes from 0x80 on are not text in it.
class SlowCodePage final : public platform::TextCodec {
public:
    const char* name() const override { return "slow"; }
    Char next(const char* p, const char*) const override {
        if (!m_started) {
            m_started = true;
            Wait(600);
        }
        m_sawBusy = m_sawBusy || BusyShown();
        const auto b = static_cast<unsigned char>(*p);
        return {1, b < 0x80 ? char32_t{b} : kNotText};
    }
    std::optional<QByteArray> fromUtf8(const QByteArray& utf8) const override { return utf8; }
    QByteArray toUtf8(const QByteArray& bytes) const override { return bytes; }

    mutable bool m_started = false;
    mutable bool m_sawBusy = false;
};

TEST(BusyPointer, IsUpWhileABoxTakesLongOverItsTextAndDownAfter) {
    static SlowCodePage slow;
    platform::EditBox box;
    box.setCodec(slow);
    const QByteArray text(3'000'000, '\x80');
    box.setBytesFrom(text);
    EXPECT_TRUE(slow.m_sawBusy) << "setting a text that took past half a second";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(box.holds(text));

    slow.m_started = slow.m_sawBusy = false;
    box.setCodec(platform::Utf8Codec());
    box.setCodec(slow);
    EXPECT_TRUE(slow.m_sawBusy) << "reading the text again in another code page";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    box.setCodec(platform::Utf8Codec());
}

}  // namespace
