/*
 * Repairs 8-bit tag text that was read as Latin-1 by decoding its bytes again in a process-wide
 * encoding, and shows the tip about saving to all files.
 */
#include "app/ZORExtension.h"

#include "platform/core/UserDefaults.h"

#include <QCheckBox>
#include <QDebug>
#include <QMessageBox>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The name is replaced as a whole, never edited. A reader on another thread gets the old or the
// new one, and its shared pointer keeps the string alive while it is copied.
std::atomic<std::shared_ptr<const QString>> currentEncoding{std::make_shared<const QString>(QStringLiteral("UTF-8"))};

const QString bShowSaveAllTip = QStringLiteral("bShowSaveAllTip");

} // namespace

QString gEncoding()
{
    return *currentEncoding.load();
}

void setGEncoding(const QString& encodingName)
{
    currentEncoding.store(std::make_shared<const QString>(encodingName));
}

QString ZORExtension::convertStringToGEncoding(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QString();
    const QString& source = *text;
    // A character above 0xFF cannot stand for a single byte, so such text is already decoded and
    // stays as it is.
    if (!std::all_of(source.cbegin(), source.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return source;
    // Latin-1 gives each character back as its byte: "Ã©" becomes C3 A9, which UTF-8 then reads as
    // "é". Bytes from the first zero on are dropped.
    QByteArray bytes = source.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input. An unknown encoding name gives an invalid decoder.
    QStringDecoder decoder(gEncoding().toLatin1().constData(), QStringConverter::Flag::Stateless);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line.
    const QString decoded = decoder.isValid() ? decoder.decode(bytes) : QString();
    if (!decoder.isValid() || decoder.hasError()) {
        qDebug().noquote() << QStringLiteral("encode error:can't getCString with gEncoding:%1").arg(source);
        return source;
    }
    return decoded.isEmpty() ? source : decoded;
}

void ZORExtension::promptForSaveAllCheckboxClick()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Only a stored NO silences the tip; with nothing stored it is shown.
    if (defaults.hasStoredValue(bShowSaveAllTip) && !defaults.boolForKey(bShowSaveAllTip))
        return;
    QMessageBox alert;
    alert.setText(QStringLiteral("Important!"));
    alert.setInformativeText(QStringLiteral(
        "If you want to apply tag(s) to all files in the library.\n you should use the \"Save\" button on top bar "
        "to perform save all operation After you check the \"Apply to all\" check box."));
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    auto* dontShow = new QCheckBox(QStringLiteral("Do not show next time"));
    dontShow->setFixedSize(200, 30);
    alert.setCheckBox(dontShow);
    alert.exec();
    defaults.setBool(bShowSaveAllTip, !dontShow->isChecked());
    defaults.synchronize();
}
