#include "platform/qt/FontResolver.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include "platform/qt/Utf8.h"

namespace platform {

namespace {

enum class Design { Gothic, Mincho, Unknown };

struct Face {
    Design design = Design::Unknown;
    bool fixedPitch = false;
};

// Templates spell the same face in full-width or half-width letters, with or without spaces,
// in English or in Japanese; compatibility folding makes "ＭＳ Ｐ" and "MS P" one key.
QString FoldName(const QString& name) {
    QString key = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
    return key;
}

Face Classify(const QString& faceName) {
    const QString key = FoldName(faceName);
    Face face;
    if (key.contains(u"gothic") || key.contains(u"ゴシック") || key.contains(u"meiryo") ||
        key.contains(u"メイリオ"))
        face.design = Design::Gothic;
    else if (key.contains(u"mincho") || key.contains(u"明朝"))
        face.design = Design::Mincho;
    // Within a family the proportional member is marked ("ＭＳ Ｐゴシック", "MS UI Gothic",
    // "IPAPGothic"); the unmarked MS and IPA faces are the monospaced ones.
    const bool marked = key.startsWith(u"msp") || key.startsWith(u"msui") ||
                        key.startsWith(u"ipap") || key.startsWith(u"ipaexp");
    const bool plainFamilyMember = key.startsWith(u"ms") || key.startsWith(u"ipa");
    face.fixedPitch = (plainFamilyMember && !marked) || key.contains(u"等幅");
    return face;
}

// Each face under the names fontconfig may list it by, depending on the package's version.
const QStringList& ProportionalGothic() {
    static const QStringList names = {QStringLiteral("IPAPGothic"), QStringLiteral("IPA P Gothic"),
                                      QStringLiteral("IPAPゴシック"),
                                      QStringLiteral("IPA Pゴシック")};
    return names;
}

const QStringList& FixedGothic() {
    static const QStringList names = {QStringLiteral("IPAGothic"), QStringLiteral("IPA Gothic"),
                                      QStringLiteral("IPAゴシック")};
    return names;
}

const QStringList& ProportionalMincho() {
    static const QStringList names = {QStringLiteral("IPAPMincho"), QStringLiteral("IPA P Mincho"),
                                      QStringLiteral("IPAP明朝"), QStringLiteral("IPA P明朝")};
    return names;
}

const QStringList& FixedMincho() {
    static const QStringList names = {QStringLiteral("IPAMincho"), QStringLiteral("IPA Mincho"),
                                      QStringLiteral("IPA明朝")};
    return names;
}

QStringList Candidates(const QString& faceName) {
    const Face face = Classify(faceName);
    QStringList names;
    switch (face.design) {
        case Design::Gothic:
            names << (face.fixedPitch ? FixedGothic() : ProportionalGothic())
                  << (face.fixedPitch ? ProportionalGothic() : FixedGothic());
            break;
        case Design::Mincho:
            // Without the mincho fonts a gothic of the same pitch still reads as Japanese.
            names << (face.fixedPitch ? FixedMincho() : ProportionalMincho())
                  << (face.fixedPitch ? ProportionalMincho() : FixedMincho())
                  << (face.fixedPitch ? FixedGothic() : ProportionalGothic())
                  << (face.fixedPitch ? ProportionalGothic() : FixedGothic());
            break;
        case Design::Unknown:
            if (!faceName.trimmed().isEmpty()) names << faceName.trimmed();
            names << ProportionalGothic() << FixedGothic();
            break;
    }
    return names;
}

// A sans face is what a dialog in a gothic face looks closest to; a serif one still beats boxes.
int JapaneseFallbackRank(const QString& family) {
    const QString key = FoldName(family);
    if (key.contains(u"mincho") || key.contains(u"明朝") || key.contains(u"serif")) return 2;
    if (key.contains(u"gothic") || key.contains(u"ゴシック") || key.contains(u"sans"))
        return QFontDatabase::isFixedPitch(family) ? 1 : 0;
    return 1;
}

QString InstalledJapaneseFamily() {
    QString best;
    int bestRank = 3;
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : families) {
        // Vertical-writing variants lie on their side in a horizontal caption.
        if (family.startsWith(QLatin1Char('@'))) continue;
        const int rank = JapaneseFallbackRank(family);
        if (rank < bestRank) {
            best = family;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace

QFont ResolveDialogFont(const QString& faceName, int pointSize) {
    QString family;
    for (const QString& candidate : Candidates(faceName)) {
        if (QFontDatabase::hasFamily(candidate)) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty()) family = InstalledJapaneseFamily();

    QFont font = QGuiApplication::font();
    if (!family.isEmpty()) {
        font.setFamily(family);
        // Glyphs the face lacks are then borrowed from a font of the same design.
        font.setStyleHint(JapaneseFallbackRank(family) == 2 ? QFont::Serif : QFont::SansSerif);
    }
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

QFont TemplateFont(const DialogTemplate& t) {
    QFont font = ResolveDialogFont(FromUtf8(t.pszTypeface), t.wPointSize ? t.wPointSize : 9);
    if (t.bExtended) {
        // Qt's weights are on the same 100 (thin) to 900 (black) scale; 0 keeps the font's own.
        if (t.wWeight) font.setWeight(static_cast<QFont::Weight>(qBound(1, int(t.wWeight), 1000)));
        font.setItalic(t.bItalic != 0);
    }
    return font;
}

DialogBaseUnits DialogBaseUnitsOfFont(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters + 26) / 52, fm.height()};
}

}  // namespace platform
