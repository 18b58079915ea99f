/*
 * Reads and writes a few named values in an INI-format settings file in the user's scope, under
 * the organization RegistryKey() and the application Vorn, each within the Settings group. Every
 * call opens its own QSettings, so no settings object lives between calls. A value that was never
 * written gives the fallback passed to Read.
 */
#include "ProfileSettings.h"

#include <QSettings>

namespace profile {
namespace {

QString Key(const char* name)
{
    return QStringLiteral("Settings/") + QLatin1String(name);
}

QVariant Read(const char* name, const QVariant& fallback)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, RegistryKey(),
                       QStringLiteral("Vorn"));
    return settings.value(Key(name), fallback);
}

void Write(const char* name, const QVariant& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, RegistryKey(),
                       QStringLiteral("Vorn"));
    settings.setValue(Key(name), value);
}

} // namespace

QString RegistryKey()
{
    return QStringLiteral("应用程序向导生成的本地应用程序");
}

int ApplicationLook()
{
    return Read("ApplicationLook", kDefaultApplicationLook).toInt();
}

void SetApplicationLook(int look)
{
    Write("ApplicationLook", look);
}

bool OutlookAnimation()
{
    return Read("OutlookAnimation", true).toBool();
}

std::string ToldUpdateRefusal()
{
    return Read("ToldUpdateRefusal", QString()).toString().toStdString();
}

void SetToldUpdateRefusal(const std::string& run)
{
    Write("ToldUpdateRefusal", QString::fromStdString(run));
}

} // namespace profile
