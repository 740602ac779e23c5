// clipboard_read.cpp: the clipboard's picture read over the game's own connection to the X server.
#include "app/clipboard_read.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include "decoder/decoder_process.h"

// Asks the clipboard's owner for a picture over a separate X connection and copies the bytes to a
// file, driven by the GLib event loop. Start asks which types are offered; HandleEvents then steps
// through the answers, trying the wanted types one after another until one is stored, the limit is
// passed or none is left. Data arrives either whole in a property or in INCR pieces, and both ways
// go through AppendProperty. Every ending goes through Finish, which drops the connection and
// leaves the call of the done callback to a later idle turn.
int g_nClipboardWaitMs = CLIPBOARD_WAIT_MS;

namespace
{
// Read in pieces of this many bytes, so that no piece of a large property is held twice.
const long PIECE_BYTES = 1 << 20;
// More types than any owner offers: a longer list is read only this far.
const long MAX_TARGETS = 1024;
}

// Owns the display connection, and closing it also makes the server destroy the window and the
// property on it. The display is null until opened, so an early return from Start closes nothing.
struct ClipboardRead::Connection
{
    Display* dpy = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, incr = 0, property = 0;
    std::vector<Atom> types;

    ~Connection()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
};

// Returns null, without ever calling done, when the display is not X11 or the connection cannot be
// opened. Otherwise the outcome comes through done from the event loop, after the caller has the
// returned object, even when the clipboard has no owner.
std::unique_ptr<ClipboardRead> ClipboardRead::Start(const std::vector<std::string>& types,
                                                    long long nMaxBytes, ClipboardDone done)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    // A connection of the game's own: the toolkit's reads an offer whole before
    // it can be weighed, and the game's own copy is answered on the toolkit's.
    auto connection = std::make_unique<Connection>();
    connection->dpy = XOpenDisplay(DisplayString(GDK_DISPLAY_XDISPLAY(display)));
    if (!connection->dpy)
        return nullptr;
    Display* dpy = connection->dpy;
    std::vector<char*> names = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"),
                                const_cast<char*>("INCR"), const_cast<char*>("PUZZLE_CLIPBOARD")};
    for (const std::string& type : types)
        names.push_back(const_cast<char*>(type.c_str()));
    // One round trip turns all names into atoms, creating those that do not exist yet. The order
    // matters: the first four are the fixed names, so types[0] is atoms[4].
    std::vector<Atom> atoms(names.size());
    XInternAtoms(dpy, names.data(), static_cast<int>(names.size()), False, atoms.data());
    connection->clipboard = atoms[0];
    connection->targets = atoms[1];
    connection->incr = atoms[2];
    connection->property = atoms[3];
    connection->types.assign(atoms.begin() + 4, atoms.end());
    connection->window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    // Before any request: a transfer in pieces is told by property changes.
    XSelectInput(dpy, connection->window, PropertyChangeMask);

    std::unique_ptr<ClipboardRead> read(
        new ClipboardRead(std::move(connection), nMaxBytes, std::move(done)));
    if (XGetSelectionOwner(dpy, read->m_connection->clipboard) == None)
    {
        read->Finish(ClipboardOutcome::NoPicture);
        return read;
    }
    read->AskTargets();
    read->m_readable = WatchEvents(dpy, read.get());
    read->Heard();
    return read;
}

ClipboardRead::ClipboardRead(std::unique_ptr<Connection> connection, long long nMaxBytes,
                             ClipboardDone done)
    : m_connection(std::move(connection)), m_nMaxBytes(nMaxBytes), m_done(std::move(done))
{
}

// Removing the sources first keeps the event loop from calling into a destroyed object. The file
// is still open here unless OnOver handed it to done.
ClipboardRead::~ClipboardRead()
{
    StopWatching();
    if (m_file >= 0)
        close(m_file);
}

void ClipboardRead::StopWatching()
{
    if (m_readable)
        g_source_remove(m_readable);
    if (m_silence)
        g_source_remove(m_silence);
    if (m_over)
        g_source_remove(m_over);
    m_readable = m_silence = m_over = 0;
}

// Starts the wait afresh at each answer or piece, so the limit is on silence and not on the whole
// transfer: a slow owner may take longer in total as long as it keeps sending.
void ClipboardRead::Heard()
{
    if (m_silence)
        g_source_remove(m_silence);
    m_silence = g_timeout_add(static_cast<unsigned>(g_nClipboardWaitMs), &ClipboardRead::OnSilent,
                              this);
}

namespace
{
// The connection's events as the event loop hears them: Xlib reads events
// into its queue whenever it flushes or waits for a reply, so a queue that
// holds some counts as much as a readable socket.
struct EventSource
{
    // Must stay the first member: GLib allocates the whole struct and hands back a GSource
    // pointer, which is cast to EventSource.
    GSource source;
    GPollFD poll;
    Display* dpy;
    ClipboardRead* read;
};

gboolean PrepareEvents(GSource* source, gint* timeout)
{
    *timeout = -1;
    // XQLength counts the events already queued without reading the socket. Without this test the
    // loop could sleep on a quiet socket while an answer waits in the queue.
    return XQLength(reinterpret_cast<EventSource*>(source)->dpy) > 0;
}

gboolean CheckEvents(GSource* source)
{
    const EventSource* events = reinterpret_cast<EventSource*>(source);
    return (events->poll.revents & G_IO_IN) || XQLength(events->dpy) > 0;
}
}

gboolean ClipboardRead::DispatchEvents(GSource* source, GSourceFunc, gpointer)
{
    return reinterpret_cast<EventSource*>(source)->read->HandleEvents() ? G_SOURCE_CONTINUE
                                                                        : G_SOURCE_REMOVE;
}

unsigned ClipboardRead::WatchEvents(Display* dpy, ClipboardRead* read)
{
    static GSourceFuncs funcs = {PrepareEvents, CheckEvents, DispatchEvents, nullptr, nullptr,
                                 nullptr};
    GSource* source = g_source_new(&funcs, sizeof(EventSource));
    EventSource* events = reinterpret_cast<EventSource*>(source);
    events->dpy = dpy;
    events->read = read;
    events->poll.fd = ConnectionNumber(dpy);
    events->poll.events = G_IO_IN;
    events->poll.revents = 0;
    g_source_add_poll(source, &events->poll);
    const unsigned id = g_source_attach(source, nullptr);
    // The event loop's context holds its own reference from the attach, so the source lives until
    // it is removed by its id.
    g_source_unref(source);
    return id;
}

int ClipboardRead::OnSilent(void* self)
{
    ClipboardRead* read = static_cast<ClipboardRead*>(self);
    // This timer is removed by the return value below, so its id is cleared first; otherwise
    // StopWatching, called by Finish, would remove it as well.
    read->m_silence = 0;
    read->Finish(ClipboardOutcome::NoPicture);
    return G_SOURCE_REMOVE;
}

int ClipboardRead::OnOver(void* self)
{
    ClipboardRead* read = static_cast<ClipboardRead*>(self);
    read->m_over = 0;
    int fd = -1;
    // Only a picture's descriptor leaves the object. The swap puts -1 in m_file, so the destructor
    // does not close what done now holds; for other outcomes done gets -1.
    if (read->m_outcome == ClipboardOutcome::Picture)
        std::swap(fd, read->m_file);
    // Moved to a local because done may destroy the object, and with it the m_done that would be
    // running.
    const ClipboardDone done = std::move(read->m_done);
    // read may be destroyed by done.
    done(read->m_outcome, fd);
    return G_SOURCE_REMOVE;
}

bool ClipboardRead::HandleEvents()
{
    Display* dpy = m_connection->dpy;
    // Replies read meanwhile may have brought events in: take all that are queued.
    while (m_step != Step::Over && XPending(dpy) > 0)
    {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionNotify && event.xselection.requestor == m_connection->window &&
            (m_step == Step::Targets || m_step == Step::Answer))
        {
            Heard();
            if (event.xselection.property == None)
            {
                if (m_step == Step::Targets)
                    Finish(ClipboardOutcome::NoPicture);
                else
                    AskNextType();
            }
            else if (m_step == Step::Targets)
                TakeTargets();
            else
                TakeAnswer();
        }
        else if (event.type == PropertyNotify && m_step == Step::Incr &&
                 event.xproperty.atom == m_connection->property &&
                 event.xproperty.state == PropertyNewValue)
        {
            Heard();
            TakeIncrPiece();
        }
    }
    // Finish may have freed the connection inside the loop, which is why the loop tests m_step
    // before it touches dpy. False here makes the event loop drop the source.
    return m_step != Step::Over;
}

void ClipboardRead::AskTargets()
{
    m_step = Step::Targets;
    XConvertSelection(m_connection->dpy, m_connection->clipboard, m_connection->targets,
                      m_connection->property, m_connection->window, CurrentTime);
    XFlush(m_connection->dpy);
}

void ClipboardRead::TakeTargets()
{
    Connection& c = *m_connection;
    Atom type = None;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(c.dpy, c.window, c.property, 0, MAX_TARGETS, True,
                                          AnyPropertyType, &type, &format, &nItems, &nAfter, &data);
    if (status == Success && format == 32 && data)
    {
        // Format 32 comes as longs, whatever their size here.
        const Atom* offered = reinterpret_cast<const Atom*>(data);
        // Walks the wanted types, not the offered ones, so the caller's order of preference holds:
        // wanted A, B against offered B, A gives A, B. With no match, AskNextType finishes with no
        // picture.
        for (Atom wanted : c.types)
            if (std::find(offered, offered + nItems, wanted) != offered + nItems)
                m_offered.push_back(wanted);
    }
    if (data)
        XFree(data);
    // The read above deletes the property only if it reached the end, so a list longer than
    // MAX_TARGETS would otherwise remain where the next answer is to be written.
    XDeleteProperty(c.dpy, c.window, c.property);
    m_nNextType = 0;
    AskNextType();
}

void ClipboardRead::AskNextType()
{
    if (m_nNextType >= m_offered.size())
    {
        Finish(ClipboardOutcome::NoPicture);
        return;
    }
    // What an earlier type left half written is dropped, and the count returns to zero, so each
    // type starts with an empty file and the full limit.
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
    m_nBytes = 0;
    m_step = Step::Answer;
    // The index moves on before the answer is known, so a refusal or a failed read leads to the
    // following type and the search ends.
    XConvertSelection(m_connection->dpy, m_connection->clipboard, m_offered[m_nNextType++],
                      m_connection->property, m_connection->window, CurrentTime);
    XFlush(m_connection->dpy);
}

void ClipboardRead::TakeAnswer()
{
    Connection& c = *m_connection;
    Atom type = None;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* data = nullptr;
    // Reads at most one 32-bit item and leaves the property in place: enough to recognise an INCR
    // announcement, while ordinary data stays whole for AppendProperty.
    const int status = XGetWindowProperty(c.dpy, c.window, c.property, 0, 1, False,
                                          AnyPropertyType, &type, &format, &nItems, &nAfter, &data);
    const bool bIncr = status == Success && type == c.incr && format == 32 && nItems == 1 && data;
    // The size a transfer in pieces announces is the least it sends.
    const long long nAnnounced = bIncr ? static_cast<long long>(*reinterpret_cast<long*>(data)) : 0;
    if (data)
        XFree(data);
    if (status != Success)
    {
        AskNextType();
        return;
    }
    m_file = OpenPictureBytesFile();
    if (m_file < 0)
    {
        Finish(ClipboardOutcome::NoPicture);
        return;
    }
    if (bIncr)
    {
        if (nAnnounced > m_nMaxBytes)
        {
            Finish(ClipboardOutcome::TooLarge);
            return;
        }
        // Deleting the announcement asks for the first piece.
        m_step = Step::Incr;
        XDeleteProperty(c.dpy, c.window, c.property);
        XFlush(c.dpy);
        return;
    }
    const Appended appended = AppendProperty();
    if (appended == Appended::TooLarge)
        Finish(ClipboardOutcome::TooLarge);
    else if (appended == Appended::Some && SealPictureBytesFile(m_file))
        Finish(ClipboardOutcome::Picture);
    else
        AskNextType();
}

// An empty piece marks the end of the transfer, and makes a picture only if bytes came before it.
// After a piece with data, the flush sends the deletion that asks for more.
void ClipboardRead::TakeIncrPiece()
{
    const Appended appended = AppendProperty();
    if (appended == Appended::TooLarge)
        Finish(ClipboardOutcome::TooLarge);
    else if (appended == Appended::Some)
        XFlush(m_connection->dpy);
    else if (appended == Appended::Empty && m_nBytes > 0 && SealPictureBytesFile(m_file))
        Finish(ClipboardOutcome::Picture);
    else
        AskNextType();
}

ClipboardRead::Appended ClipboardRead::AppendProperty()
{
    Connection& c = *m_connection;
    Atom type = None;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* data = nullptr;
    // Its length alone first: what would pass the limit is never read.
    if (XGetWindowProperty(c.dpy, c.window, c.property, 0, 0, False, AnyPropertyType, &type,
                           &format, &nItems, &nAfter, &data) != Success)
        return Appended::Failed;
    if (data)
        XFree(data);
    // The limit covers the sum of all pieces: with a limit of 100 and 60 bytes stored, a piece of
    // 50 is refused because 50 > 40.
    if (static_cast<long long>(nAfter) > m_nMaxBytes - m_nBytes)
        return Appended::TooLarge;
    // Data must come as 8-bit items, but an empty property passes in any format, since it may be
    // the end mark.
    bool bRead = format == 8 || nAfter == 0;
    for (unsigned long nAt = 0; bRead && nAt < nAfter;)
    {
        data = nullptr;
        unsigned long nLeft = 0;
        // Offsets and lengths count 4-byte units. A property of 2,500,000 bytes is read at offsets
        // 0, 262,144 and 524,288, giving 1,048,576, 1,048,576 and 402,848 bytes.
        bRead = XGetWindowProperty(c.dpy, c.window, c.property, static_cast<long>(nAt / 4),
                                   PIECE_BYTES / 4, False, AnyPropertyType, &type, &format, &nItems,
                                   &nLeft, &data) == Success &&
                format == 8 && nItems > 0 && data;
        for (unsigned long nDone = 0; bRead && nDone < nItems;)
        {
            // A write may take fewer bytes than asked, so the loop goes on from nDone; an
            // interrupted one is tried again.
            const ssize_t wrote = write(m_file, data + nDone, nItems - nDone);
            if (wrote < 0 && errno == EINTR)
                continue;
            bRead = wrote > 0;
            nDone += bRead ? static_cast<unsigned long>(wrote) : 0;
        }
        if (data)
            XFree(data);
        nAt += nItems;
    }
    m_nBytes += static_cast<long long>(nAfter);
    // Deleting it asks a transfer in pieces for the next.
    XDeleteProperty(c.dpy, c.window, c.property);
    return !bRead ? Appended::Failed : nAfter == 0 ? Appended::Empty : Appended::Some;
}

// Ends the read once. The callback waits for an idle turn because callers up the stack, Start and
// HandleEvents among them, still use this object, which done may destroy. Callers must not touch
// the connection after this.
void ClipboardRead::Finish(ClipboardOutcome outcome)
{
    StopWatching();
    m_step = Step::Over;
    m_outcome = outcome;
    // The owner is let go at once: a transfer left half way ends with the connection.
    m_connection.reset();
    m_over = g_idle_add(&ClipboardRead::OnOver, this);
}
