/*
 * Runs the fake printer. The constructor opens a loopback listener and starts one thread in
 * serve(), which accepts connections one at a time. It gathers each connection's bytes and, when
 * the connection ends, stores them under the mutex, where jobs() polls for them from the test's
 * thread. The answer and reading modes given at construction steer serve(). The destructor sets
 * the atomic stopping flag and joins; because every poll in serve() is bounded to 50 ms, the
 * thread notices the flag quickly. zplGraphics and tsplBitmaps turn captured job bytes back into
 * LabelBitmap dots.
 */
#include "FakeLabelPrinter.h"

#include "labels/LabelPrinterLanguage.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeLabelPrinter::FakeLabelPrinter(Answer answer, Reading reading, qsizetype resetAfter)
    : answer(answer)
    , reading(reading)
    , resetAfter(resetAfter) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Set on the listening socket before bind and listen, so the connections accepted from it are
    // meant to start with the small window.
    if (reading == Reading::Slow || reading == Reading::Never) {
        // A small window, as a printer's own buffer: the sender feels every pause of the reader.
        const int window = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    }
    // The port stays zero from the value-initialisation, so the kernel picks a free loopback port;
    // getsockname then reads the chosen port back into listeningPort.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener, 8);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    listeningPort = ntohs(address.sin_port);
    // Started last, once the listener is bound and listening, so serve() never polls a socket that
    // is not ready; the object cannot be copied, so the captured this stays valid until the
    // destructor joins.
    thread = std::thread([this] { serve(); });
}

FakeLabelPrinter::~FakeLabelPrinter() {
    // The flag is set and the thread joined before the listener is closed, so serve() never polls
    // a closed descriptor.
    stopping = true;
    thread.join();
    ::close(listener);
}

void FakeLabelPrinter::serve() {
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        // A timeout or a poll error only loops back, so the stopping flag is checked at least
        // every 50 ms even when no client connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        QByteArray data;
        bool answered = false;
        // Ends when the peer closes (recv returns 0), on a receive error, after a deliberate
        // reset, or when stopping is set.
        while (!stopping) {
            // Never reads: the sender's data piles up in the small window until it blocks, and the
            // connection stays open until the destructor stops the thread.
            if (reading == Reading::Never) {
                QThread::msleep(20);
                continue;
            }
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[65536];
            // Slow mode takes at most 2048 bytes a call and then pauses 5 ms, so a large job needs
            // many rounds.
            const ssize_t n = ::recv(connection, buffer, reading == Reading::Slow ? 2048 : sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, n);
            if (reading == Reading::Slow)
                QThread::msleep(5);
            // Checked after appending, so the stored data holds at least resetAfter bytes; with
            // the default resetAfter of 0, the first read already resets.
            if (reading == Reading::Reset && data.size() >= resetAfter) {
                // A reset, not a close: what the printer had not read yet is thrown away.
                const linger abort{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                break;
            }
            // At most one reply is sent per connection, but reading goes on so the whole job is
            // still kept.
            if (answered || answer == Answer::Silent)
                continue;
            // The answers of a ready printer (or one out of paper) to the status questions.
            if (data.contains("~HS")) {
                // The second field of the first line carries "1" for PaperOut and "0" otherwise;
                // the rest of the reply is fixed text.
                const QByteArray paper = answer == Answer::PaperOut ? "1" : "0";
                const QByteArray reply = "\x02"
                                         "030," +
                                         paper +
                                         ",0,0320,000,0,0,0,000,0,0,0\x03\r\n"
                                         "\x02"
                                         "001,0,0,0,0,2,4,0,00000000,1,000\x03\r\n"
                                         "\x02"
                                         "1234,0\x03\r\n";
                ::send(connection, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                answered = true;
            } else if (data.contains("\x1B!?")) {
                // A single status byte: 0x04 for PaperOut, zero for any other answer.
                const char status = answer == Answer::PaperOut ? 0x04 : 0x00;
                ::send(connection, &status, 1, MSG_NOSIGNAL);
                answered = true;
            }
        }
        ::close(connection);
        // Stored after the socket is closed, even when nothing arrived, so every accepted
        // connection adds one entry, possibly empty.
        const std::lock_guard<std::mutex> guard(lock);
        received << data;
    }
}

// Returns everything received so far, not only new entries, once at least count connections have
// finished or the timeout has passed; it may return fewer than count, so callers must check the
// size. It polls every 20 ms.
QList<QByteArray> FakeLabelPrinter::jobs(int count, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (received.size() >= count || clock.elapsed() > timeoutMs)
                return received;
        }
        QThread::msleep(20);
    }
}

// The alternation fills groups 1 and 2 for ^GFA and groups 3 and 4 for ~DG, so whichever pair is
// non-empty gives the total byte count and the bytes per line. Example: "^GFA,800,800,10," gives
// 10 bytes per line, so a width of 80 dots and a height of 800 / 10 = 80 lines.
QList<LabelBitmap> zplGraphics(const QByteArray& job, int dpi) {
    QList<LabelBitmap> graphics;
    static const QRegularExpression field(
        QStringLiteral("(?:\\^GFA,(\\d+),\\d+,(\\d+),|~DG[^,]*,(\\d+),(\\d+),)"));
    // Latin-1 maps each byte to exactly one character, so the match offsets equal byte offsets in
    // job, which job.mid(capturedEnd) relies on.
    const QString text = QString::fromLatin1(job);
    for (auto m = field.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        const int total = (match.captured(1).isEmpty() ? match.captured(3) : match.captured(1)).toInt();
        const int bytesPerLine =
            (match.captured(2).isEmpty() ? match.captured(4) : match.captured(2)).toInt();
        // Skipping zero also keeps the division below from dividing by zero.
        if (bytesPerLine <= 0)
            continue;
        LabelBitmap label;
        label.width = bytesPerLine * 8;
        label.height = total / bytesPerLine;
        label.dpi = dpi;
        // The hex data starts right after the matched header; a graphic is kept only when the
        // decoder reports success.
        if (LabelPrinterLanguage::decodeZplHex(job.mid(match.capturedEnd()), bytesPerLine, label.height,
                                               label.bits))
            graphics << label;
    }
    return graphics;
}

QList<LabelBitmap> tsplBitmaps(const QByteArray& job, int dpi) {
    QList<LabelBitmap> bitmaps;
    // Only bitmaps placed at 0,0 in mode 0 are matched.
    static const QRegularExpression command(QStringLiteral("BITMAP 0,0,(\\d+),(\\d+),0,"));
    const QString text = QString::fromLatin1(job);
    for (auto m = command.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        LabelBitmap label;
        const int bytesPerLine = match.captured(1).toInt();
        label.width = bytesPerLine * 8;
        label.height = match.captured(2).toInt();
        label.dpi = dpi;
        // The size is widened before multiplying so the product cannot overflow int; mid simply
        // returns fewer bytes if the job ends early.
        label.bits = job.mid(match.capturedEnd(), qsizetype(bytesPerLine) * label.height);
        for (char& byte : label.bits) // TSPL prints a 0 bit
            byte = char(~quint8(byte));
        bitmaps << label;
    }
    return bitmaps;
}
