#include "platform/qt/PasteSource.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "platform/qt/InputTime.h"
#include "platform/qt/PasteFormats.h"
#include "platform/qt/X11Selection.h"

namespace platform {

namespace {

Pasted FromSelection(const SelectionData& got) {
    if (got.status != SelectionData::Status::Done || got.data.isEmpty()) return {};
    if (got.format.kind == PasteKind::Bytes) return {Pasted::Kind::Bytes, got.data};
    std::optional<QByteArray> utf8 = PastedUtf8(got.format, got.replyType, got.data);
    if (!utf8 || utf8->isEmpty()) return {};
    return {Pasted::Kind::Utf8, std::move(*utf8)};
}

QList<QByteArray> Names(const QStringList& formats) {
    QList<QByteArray> names;
    for (const QString& format : formats) names.append(format.toUtf8());
    return names;
}

}  // namespace

Pasted PasteFromMime(const QMimeData* source) {
    if (!source) return {};
    // One question to the owner for the list: Qt asks another program again for every format
    // looked up, and an owner that does not answer costs its timeout each time.
    const QStringList formats = source->formats();
    for (const PasteFormat& format : PasteFormatsAmong(Names(formats))) {
        const QByteArray raw = source->data(QString::fromLatin1(format.name));
        if (format.kind == PasteKind::Bytes)
            return raw.isEmpty() ? Pasted{} : Pasted{Pasted::Kind::Bytes, raw};
        std::optional<QByteArray> utf8 = PastedUtf8(format, {}, raw);
        if (!utf8 || utf8->isEmpty()) return {};
        return {Pasted::Kind::Utf8, std::move(*utf8)};
    }
    return {};
}

bool OffersPasteFormat(const QMimeData* source) {
    return source && !PasteFormatsAmong(Names(source->formats())).empty();
}

Pasted PasteFromClipboard(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool ours =
        mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (!ours && IsX11()) {
        const SelectionData got = ReadSelection(
            mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD", LatestInputTime());
        if (got.status != SelectionData::Status::NotX11) return FromSelection(got);
    }
    return PasteFromMime(clipboard->mimeData(mode));
}

Pasted PasteFromDrop(const QMimeData* data, bool fromOtherProgram) {
    if (!data) return {};
    if (fromOtherProgram && IsX11()) {
        // Qt names the drag's X11 text types (UTF8_STRING, STRING, TEXT) all "text/plain";
        // which of them the source holds only asking tells.
        QList<QByteArray> offered = Names(data->formats());
        if (offered.contains("text/plain")) offered << "UTF8_STRING" << "STRING" << "TEXT";
        // The source answers only a request that names its drop's time, which is the latest
        // input this program saw.
        const SelectionData got = ReadSelection("XdndSelection", LatestInputTime(), offered);
        if (got.status != SelectionData::Status::NotX11) return FromSelection(got);
    }
    return PasteFromMime(data);
}

bool ClipboardMayHoldText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Asking an owner for its formats may take as long as it likes to answer; the X server
    // says at once whether there is one. What it then offers shows when the paste asks.
    if (!clipboard->ownsClipboard() && IsX11()) return OtherProgramOwns("CLIPBOARD");
    return OffersPasteFormat(clipboard->mimeData());
}

}  // namespace platform
