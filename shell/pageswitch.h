#pragma once

// A switch of the page's settings whose truth is native (the tray icon, the
// auto-start entry), followed through the page's snapshots: at first the
// native value wins; later changes are the user's.
class PageSwitch
{
public:
    enum class Step { None, NativeWins, Apply };
    // What the first alignment does with a page showing "on" while the native
    // side is off: undo it, or apply it at once (a first run's page shows
    // auto-start on before it has stored anything: the entry is written, so
    // "on" is never shown with nothing behind it).
    enum class FirstOn { NativeWins, Applies };

    explicit PageSwitch(FirstOn firstOn = FirstOn::NativeWins) : m_firstOn(firstOn) {}

    // What the page's value asks for, given the native value. Before the
    // first alignment a value the native side would undo waits (None) until
    // canAlign (the page can take a document back).
    Step follow(bool pageValue, bool nativeValue, bool canAlign)
    {
        if (!m_aligned) {
            const bool differs = pageValue != nativeValue;
            const bool applies = differs && pageValue && m_firstOn == FirstOn::Applies;
            if (differs && !applies && !canAlign)
                return Step::None;   // look again at the next snapshot
            m_aligned = true;
            m_pageValue = pageValue;
            if (!differs)
                return Step::None;
            return applies ? Step::Apply : Step::NativeWins;
        }
        if (pageValue == m_pageValue)
            return Step::None;
        m_pageValue = pageValue;
        return pageValue == nativeValue ? Step::None : Step::Apply;
    }

private:
    FirstOn m_firstOn;
    bool m_aligned = false;
    bool m_pageValue = false;
};
