/*
 * Keeps the tray icon and auto-start switches in step between the page, the native side and the
 * document. A page snapshot goes through one PageSwitch per switch, whose answer decides whether
 * the native value is returned to the page or the page's value is applied natively. The members
 * holding the native state change only after the native call has succeeded, and the document is
 * updated after them. restore() has to come before the first snapshot, since the first alignment
 * compares against what it read.
 */
#include "shellswitches.h"

#include "app/settings.h"
#include "documentkeeper.h"
#include "platform/autostart.h"

#include <QDebug>
#include <QJsonValue>

#include <utility>

namespace {

constexpr int kAutoStartCheckTicks = 12;   // of the 400 ms snapshot timer: 4.8 s

const QLatin1String kTrayIcon("trayIcon");
const QLatin1String kAutoStart("autoStart");

bool registerAutoStart(bool on)
{
    return platform::setAutostartRegistered(appRegistryName(), on, programFilePath(),
                                            appDisplayName());
}

} // namespace

ShellSwitches::ShellSwitches(DocumentKeeper &keeper, Tray tray, QObject *parent)
    : QObject(parent)
    , m_keeper(keeper)
    , m_tray(std::move(tray))
{
}

void ShellSwitches::restore(const QJsonObject &document)
{
    // Auto-start is read from the system entry and not from the document, which may be out of
    // date.
    m_autoStartRegistered = platform::autostartRegistered(appRegistryName());
    const QJsonValue tray = document.value(kTrayIcon);
    // A missing or non-boolean value leaves the default, which is on.
    if (tray.isBool())
        m_trayIconEnabled = tray.toBool();
}

void ShellSwitches::followPage(const QJsonObject &snapshot)
{
    // A null or absent value is skipped, so a page that does not know its switch yet cannot use up
    // the first alignment.
    const QJsonValue tray = snapshot.value(kTrayIcon);
    if (tray.isBool())
        followTrayIcon(tray.toBool());
    const QJsonValue autoStart = snapshot.value(kAutoStart);
    if (autoStart.isBool())
        followAutoStart(autoStart.toBool());
}

bool ShellSwitches::hasLists() const
{
    // A missing or non-object "lists" converts to an empty object and counts as no lists; the
    // first alignment then waits before sending the document back.
    return !m_keeper.document().value(QLatin1String("lists")).toObject().isEmpty();
}

void ShellSwitches::followTrayIcon(bool value)
{
    // Example with the icon on and the page first showing off: None until there is a tray and a
    // list, then NativeWins. The page's return to on matches the native value and gives None; a
    // later off gives Apply.
    const PageSwitch::Step step =
        m_traySwitch.follow(value, m_trayIconEnabled, m_tray.present() && hasLists());
    if (step == PageSwitch::Step::NativeWins)
        keepTrayValue();
    if (step != PageSwitch::Step::Apply)
        return;
    if (m_tray.present() && m_tray.setVisible(value)) {
        // Set before the signal, so a slot reading trayIconEnabled() sees the new value.
        m_trayIconEnabled = value;
        emit trayIconChanged(value);
        m_keeper.setFlag(kTrayIcon, value, DocumentKeeper::Origin::Switch);
        qInfo() << "tray icon" << (value ? "shown" : "hidden");
        return;
    }
    // The failed attempt may have left the icon in another state, so the kept one is asked for
    // again.
    if (m_tray.present())
        m_tray.setVisible(m_trayIconEnabled);
    qWarning() << "tray visibility change failed, keeping" << m_trayIconEnabled;
    keepTrayValue();
}

// The page's save may already have put its value into the document: the kept
// value goes back in before the page is sent it, or its switch would not
// return and the next start would follow the page.
void ShellSwitches::keepTrayValue()
{
    if (!m_keeper.setFlag(kTrayIcon, m_trayIconEnabled, DocumentKeeper::Origin::Switch))
        m_keeper.returnToPage(Surface::Main);
}

void ShellSwitches::followAutoStart(bool value)
{
    // Unlike the tray switch, a first page value of on with no entry registered gives Apply at
    // once, even without lists.
    const PageSwitch::Step step =
        m_autoStartSwitch.follow(value, m_autoStartRegistered, hasLists());
    if (step == PageSwitch::Step::NativeWins) {
        qInfo() << "auto-start page shows" << value << "registry" << m_autoStartRegistered
                << "-> align page";
        m_keeper.returnToPage(Surface::Main);
    }
    if (step != PageSwitch::Step::Apply)
        return;
    if (registerAutoStart(value)) {
        m_autoStartRegistered = value;
        m_keeper.setFlag(kAutoStart, value, DocumentKeeper::Origin::Switch);
        qInfo() << "auto-start applied:" << value << "value:"
                << platform::autostartExec(programFilePath());
        return;
    }
    qWarning() << "auto-start registry write failed, keeping" << m_autoStartRegistered;
    // follow() has already recorded the refused value, so the same snapshot does not retry the
    // write every 400 ms; the switch has to go back and be flipped again.
    m_keeper.returnToPage(Surface::Main);
}

bool ShellSwitches::autoStartCheckDue()
{
    // The count goes up before the test, so calls 1 to 11 give false and the 12th gives true, then
    // the 24th.
    return ++m_ticks % kAutoStartCheckTicks == 0;
}

void ShellSwitches::checkAutoStartExternalChange()
{
    const bool current = platform::autostartRegistered(appRegistryName());
    if (current == m_autoStartRegistered)
        return;
    qInfo() << "auto-start changed externally:" << current;
    // Once the page shows the new value, follow() finds it equal to this member and answers None,
    // so the outside change is not written to the system again.
    m_autoStartRegistered = current;
    m_keeper.setFlag(kAutoStart, current, DocumentKeeper::Origin::OutsideAutoStart);
}
