#include "windowmanager.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// EWMH over Qt's own xcb connection. Requests that change a window go to the
// window manager as root-window messages once it manages the window; before
// that (withdrawn window) the window's own _NET_WM_STATE / _NET_WM_DESKTOP
// property is written, which the window manager reads when it maps it.

namespace platform::wm {
namespace {

constexpr quint32 kAllDesktops = 0xFFFFFFFFu;
constexpr uint32_t kSourceApplication = 1;
// ICCCM WM_STATE values
constexpr uint32_t kWithdrawnState = 0;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }

struct Ewmh
{
    xcb_connection_t *conn = nullptr;
    xcb_ewmh_connection_t ewmh {};
    int screen = 0;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t wmState = XCB_NONE;   // ICCCM WM_STATE
    xcb_atom_t cmSelection = XCB_NONE;   // _NET_WM_CM_S<screen>
    bool ready = false;

    ~Ewmh()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
    }
};

xcb_connection_t *qtConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *conn, const QByteArray &name)
{
    auto atom = reply(xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, uint16_t(name.size()), name.constData()), nullptr));
    return atom ? atom->atom : XCB_NONE;
}

// The atoms and the default screen, interned once per connection.
Ewmh *ewmhFor()
{
    static std::unique_ptr<Ewmh> cached;
    xcb_connection_t *conn = qtConnection();
    if (!conn)
        return nullptr;
    if (cached && cached->conn == conn)
        return cached->ready ? cached.get() : nullptr;

    auto e = std::make_unique<Ewmh>();
    e->conn = conn;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(conn, &e->ewmh);
    e->ready = cookies && xcb_ewmh_init_atoms_replies(&e->ewmh, cookies, nullptr);
    if (e->ready) {
        char *host = nullptr;
        int display = 0;
        int screen = 0;
        if (!xcb_parse_display(nullptr, &host, &display, &screen))
            screen = 0;
        std::free(host);
        if (screen < 0 || screen >= e->ewmh.nb_screens)
            screen = 0;
        e->screen = screen;
        e->root = e->ewmh.screens[screen]->root;
        e->wmState = internAtom(conn, QByteArrayLiteral("WM_STATE"));
        e->cmSelection = internAtom(conn, "_NET_WM_CM_S" + QByteArray::number(screen));
    }
    cached = std::move(e);
    return cached->ready ? cached.get() : nullptr;
}

xcb_window_t idOf(QWindow *window, bool create)
{
    if (!window)
        return XCB_NONE;
    if (!create && !window->handle())
        return XCB_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

// The window's map state, or nothing when the window does not exist.
bool mapState(Ewmh *e, xcb_window_t id, uint8_t *state)
{
    if (id == XCB_NONE)
        return false;
    xcb_generic_error_t *error = nullptr;
    auto attrs = reply(xcb_get_window_attributes_reply(
        e->conn, xcb_get_window_attributes(e->conn, id), &error));
    std::free(error);
    if (!attrs)
        return false;
    if (state)
        *state = attrs->map_state;
    return true;
}

// The live check window of the running window manager, XCB_NONE without one.
// A stale root property left by a window manager that died points to a window
// that is gone or no longer carries the property naming itself.
xcb_window_t checkWindow(Ewmh *e)
{
    xcb_window_t child = XCB_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &e->ewmh, xcb_ewmh_get_supporting_wm_check(&e->ewmh, e->root), &child, nullptr)
        || child == XCB_NONE)
        return XCB_NONE;
    xcb_window_t self = XCB_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &e->ewmh, xcb_ewmh_get_supporting_wm_check(&e->ewmh, child), &self, nullptr)
        || self != child)
        return XCB_NONE;
    return child;
}

std::vector<xcb_atom_t> stateAtoms(Ewmh *e, xcb_window_t id)
{
    std::vector<xcb_atom_t> atoms;
    xcb_ewmh_get_atoms_reply_t list;
    if (xcb_ewmh_get_wm_state_reply(&e->ewmh, xcb_ewmh_get_wm_state(&e->ewmh, id), &list, nullptr)) {
        atoms.assign(list.atoms, list.atoms + list.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&list);
    }
    return atoms;
}

// The window manager has taken the window over (ICCCM WM_STATE Normal or
// Iconic); until then it is withdrawn and its own properties are the request.
bool isManaged(Ewmh *e, xcb_window_t id)
{
    if (e->wmState == XCB_NONE)
        return false;
    auto prop = reply(xcb_get_property_reply(
        e->conn, xcb_get_property(e->conn, 0, id, e->wmState, e->wmState, 0, 2), nullptr));
    if (!prop || prop->format != 32 || xcb_get_property_value_length(prop.get()) < 4)
        return false;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(prop.get()));
    return values[0] != kWithdrawnState;
}

void sendToRoot(Ewmh *e, xcb_window_t id, xcb_atom_t type, uint32_t d0, uint32_t d1,
                uint32_t d2 = 0, uint32_t d3 = 0)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    xcb_send_event(e->conn, 0, e->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// A window that exists, under a running window manager; XCB_NONE otherwise.
xcb_window_t requestTarget(Ewmh *e, QWindow *window)
{
    const xcb_window_t id = idOf(window, true);
    if (!mapState(e, id, nullptr) || checkWindow(e) == XCB_NONE)
        return XCB_NONE;
    return id;
}

bool changeStates(QWindow *window, bool on, xcb_atom_t first, xcb_atom_t second = XCB_NONE)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return false;
    const xcb_window_t id = requestTarget(e, window);
    if (id == XCB_NONE)
        return false;

    if (!isManaged(e, id)) {
        std::vector<xcb_atom_t> atoms = stateAtoms(e, id);
        for (xcb_atom_t atom : {first, second}) {
            if (atom == XCB_NONE)
                continue;
            auto it = std::find(atoms.begin(), atoms.end(), atom);
            if (on && it == atoms.end())
                atoms.push_back(atom);
            else if (!on && it != atoms.end())
                atoms.erase(it);
        }
        xcb_ewmh_set_wm_state(&e->ewmh, id, uint32_t(atoms.size()), atoms.data());
    }
    // Also sent before the window is managed: a map request may already be on
    // its way, and the window manager takes the message right after it.
    sendToRoot(e, id, e->ewmh._NET_WM_STATE,
               on ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, first, second,
               kSourceApplication);
    xcb_flush(e->conn);
    return true;
}

bool supportsAll(Ewmh *e, std::initializer_list<std::initializer_list<xcb_atom_t>> needs)
{
    xcb_ewmh_get_atoms_reply_t supported;
    if (!xcb_ewmh_get_supported_reply(&e->ewmh, xcb_ewmh_get_supported(&e->ewmh, e->screen),
                                      &supported, nullptr))
        return false;
    const xcb_atom_t *begin = supported.atoms;
    const xcb_atom_t *end = supported.atoms + supported.atoms_len;
    bool all = true;
    for (const auto &anyOf : needs) {
        bool found = false;
        for (xcb_atom_t atom : anyOf)
            found = found || std::find(begin, end, atom) != end;
        all = all && found;
    }
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return all;
}

// The window manager marked the window hidden (minimised, or "show desktop").
bool hasHiddenState(Ewmh *e, xcb_window_t id)
{
    const std::vector<xcb_atom_t> atoms = stateAtoms(e, id);
    return std::find(atoms.begin(), atoms.end(), e->ewmh._NET_WM_STATE_HIDDEN) != atoms.end();
}

// The XFIXES extension of the display, which Qt's own connection has
// already negotiated; nothing when the display lacks it.
const xcb_query_extension_reply_t *xfixes(Ewmh *e)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(e->conn, &xcb_xfixes_id);
    return ext && ext->present ? ext : nullptr;
}

} // namespace

quintptr desktopHost()
{
    Ewmh *e = ewmhFor();
    if (!e || checkWindow(e) == XCB_NONE)
        return 0;
    const auto &a = e->ewmh;
    const bool ok = supportsAll(e, {{a._NET_WM_STATE_BELOW},
                                    {a._NET_WM_STATE_STICKY, a._NET_WM_DESKTOP},
                                    {a._NET_WM_STATE_SKIP_TASKBAR}});
    return ok ? quintptr(e->root) : 0;
}

quintptr windowManagerId()
{
    Ewmh *e = ewmhFor();
    return e ? quintptr(checkWindow(e)) : 0;
}

bool setAbove(QWindow *window, bool on)
{
    Ewmh *e = ewmhFor();
    return e && changeStates(window, on, e->ewmh._NET_WM_STATE_ABOVE);
}

bool setBelow(QWindow *window, bool on)
{
    Ewmh *e = ewmhFor();
    return e && changeStates(window, on, e->ewmh._NET_WM_STATE_BELOW);
}

bool setSkipTaskbarAndPager(QWindow *window, bool on)
{
    Ewmh *e = ewmhFor();
    return e && changeStates(window, on, e->ewmh._NET_WM_STATE_SKIP_TASKBAR,
                             e->ewmh._NET_WM_STATE_SKIP_PAGER);
}

bool setOnAllDesktops(QWindow *window, bool on)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return false;
    const xcb_window_t id = requestTarget(e, window);
    if (id == XCB_NONE)
        return false;

    uint32_t desktop = kAllDesktops;
    if (!on && !xcb_ewmh_get_current_desktop_reply(
                   &e->ewmh, xcb_ewmh_get_current_desktop(&e->ewmh, e->screen), &desktop, nullptr))
        desktop = 0;

    if (!isManaged(e, id)) {
        if (on)
            xcb_ewmh_set_wm_desktop(&e->ewmh, id, desktop);
        else
            xcb_delete_property(e->conn, id, e->ewmh._NET_WM_DESKTOP);
    }
    sendToRoot(e, id, e->ewmh._NET_WM_DESKTOP, desktop, kSourceApplication);
    xcb_flush(e->conn);
    return changeStates(window, on, e->ewmh._NET_WM_STATE_STICKY);
}

bool isOnAllDesktops(QWindow *window)
{
    const xcb_window_t id = idOf(window, false);
    return id != XCB_NONE && desktopOf(id) == kAllDesktops;
}

bool isShown(QWindow *window)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return false;
    const xcb_window_t id = idOf(window, false);
    uint8_t state = XCB_MAP_STATE_UNMAPPED;
    if (!mapState(e, id, &state) || state != XCB_MAP_STATE_VIEWABLE)
        return false;
    return !hasHiddenState(e, id);
}

bool isHiddenByWindowManager(QWindow *window)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return false;
    const xcb_window_t id = idOf(window, false);
    uint8_t state = XCB_MAP_STATE_UNMAPPED;
    if (!mapState(e, id, &state) || !isManaged(e, id))
        return false;
    if (state != XCB_MAP_STATE_VIEWABLE)
        return true;
    return hasHiddenState(e, id);
}

// EWMH has no request to show a window without activating it: a window
// manager that hid it while it shows the desktop brings it back only for an
// activation (and may then leave the show-desktop mode).
bool reshow(QWindow *window)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return false;
    const xcb_window_t id = idOf(window, false);
    if (!mapState(e, id, nullptr) || checkWindow(e) == XCB_NONE || !isManaged(e, id))
        return false;
    sendToRoot(e, id, e->ewmh._NET_ACTIVE_WINDOW, kSourceApplication, XCB_CURRENT_TIME);
    xcb_flush(e->conn);
    return true;
}

bool nativeWindowExists(QWindow *window)
{
    Ewmh *e = ewmhFor();
    if (!e)
        return window && window->handle();   // no X11 to ask: trust Qt's own handle
    return mapState(e, idOf(window, false), nullptr);
}

bool resetInputShape(QWindow *window)
{
    Ewmh *e = ewmhFor();
    const xcb_window_t id = idOf(window, false);
    if (!e || id == XCB_NONE || !xfixes(e))
        return false;
    // No input shape at all: input follows the window's own shape and size.
    xcb_xfixes_set_window_shape_region(e->conn, id, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    xcb_flush(e->conn);
    return true;
}

bool compositingManagerRunning()
{
    Ewmh *e = ewmhFor();
    if (!e || e->cmSelection == XCB_NONE)
        return true;
    auto owner = reply(xcb_get_selection_owner_reply(
        e->conn, xcb_get_selection_owner(e->conn, e->cmSelection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

CompositorWatch::CompositorWatch(QObject *parent)
    : QObject(parent)
{
    m_running = compositingManagerRunning();
    Ewmh *e = ewmhFor();
    const xcb_query_extension_reply_t *ext = e ? xfixes(e) : nullptr;
    if (!ext || e->cmSelection == XCB_NONE)
        return;
    m_selection = e->cmSelection;
    m_notifyEvent = uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(e->conn, e->root, e->cmSelection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(e->conn);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CompositorWatch::~CompositorWatch()
{
    if (m_selection == 0)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    if (Ewmh *e = ewmhFor()) {
        xcb_xfixes_select_selection_input(e->conn, e->root, m_selection, 0);
        xcb_flush(e->conn);
    }
}

bool CompositorWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_selection == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != m_notifyEvent)
        return false;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    if (notify->selection != m_selection)
        return false;
    // Asked again: a lost owner (window destroyed, client gone) is reported
    // with the old owner's name.
    const bool running = compositingManagerRunning();
    if (running != m_running) {
        m_running = running;
        emit runningChanged(running);
    }
    return false;   // Qt follows the selection too
}

QStringList stateNames(quintptr windowId)
{
    QStringList names;
    Ewmh *e = ewmhFor();
    if (!e || windowId == 0)
        return names;
    const std::vector<xcb_atom_t> atoms = stateAtoms(e, xcb_window_t(windowId));
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(e->conn, atom));
    for (const auto &cookie : cookies) {
        auto name = reply(xcb_get_atom_name_reply(e->conn, cookie, nullptr));
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                         xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

quint32 desktopOf(quintptr windowId)
{
    Ewmh *e = ewmhFor();
    uint32_t desktop = 0;
    if (!e || windowId == 0
        || !xcb_ewmh_get_wm_desktop_reply(
            &e->ewmh, xcb_ewmh_get_wm_desktop(&e->ewmh, xcb_window_t(windowId)), &desktop, nullptr))
        return 0;
    return desktop;
}

} // namespace platform::wm
