/*
 * Wraps a serial device as a raw, non-blocking byte link held exclusively. Open resolves the name,
 * opens and locks the device, reads its termios state into m_state and resets it to raw 8 data
 * bits, no parity, one stop bit, no flow control. Each setter edits m_state and writes it back at
 * once, so it throws unless Open has run. Every failure throws std::runtime_error.
 */
#include "CSerialPort.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* text) {
    throw std::runtime_error(text);
}

speed_t SpeedCode(int rate) {
    switch (rate) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    default:
        // A rate not listed, such as 14400, gives B0, which SetBaudRate treats as a failure.
        return B0;
    }
}

// A write that makes no progress for this long fails rather than hanging the caller on a stalled line.
constexpr int kWriteStallMs = 2000;

// Device majors of pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

} // namespace

CSerialPort::CSerialPort() = default;

// Close throws when close() fails, and that must not leave a destructor.
CSerialPort::~CSerialPort() {
    try {
        Close();
    } catch (const std::exception&) {
    }
}

// A name with a slash is a path. COM plus one to six digits counts from 1, so COM3 gives
// /dev/ttyS2. Any other name, COM0 included, goes under /dev, so ttyUSB0 gives /dev/ttyUSB0.
std::string CSerialPort::DevicePath(const std::string& portName) {
    if (portName.find('/') != std::string::npos)
        return portName;
    if (portName.size() > 3 && (portName.compare(0, 3, "COM") == 0 || portName.compare(0, 3, "com") == 0)) {
        bool digits = true;
        for (size_t i = 3; i < portName.size(); ++i)
            digits = digits && std::isdigit(static_cast<unsigned char>(portName[i]));
        // Six digits at most keeps stoi well inside int.
        if (digits && portName.size() < 10) {
            int n = std::stoi(portName.substr(3));
            if (n >= 1)
                return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return "/dev/" + portName;
}

void CSerialPort::Open(const std::string& portName) {
    Close();
    if (portName.empty())
        Fail("COMPort: failed to open.");
    // O_NONBLOCK keeps open from waiting on the line and makes reads return at once. O_NOCTTY
    // keeps the device from becoming the controlling terminal.
    int fd = ::open(DevicePath(portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Fail("COMPort: failed to open.");
    // TIOCEXCL keeps other programs out (but not root); the lock keeps out every user of this driver,
    // root included, so "in use" is reported alike everywhere.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        Fail("COMPort: failed to open.");
    }
    m_handle = fd;
    struct stat info {};
    m_pseudoTerminal = ::fstat(fd, &info) == 0 && major(info.st_rdev) >= kPtySlaveMajorFirst &&
                       major(info.st_rdev) <= kPtySlaveMajorLast;
    try {
        ReadState();
        SetTimeouts(0xFFFFFFFFu, 0, 0);
        cfmakeraw(m_state.get());
        m_state->c_cflag |= CLOCAL | CREAD;
        // With VMIN and VTIME at 0, a read takes what is waiting and never waits for more.
        m_state->c_cc[VMIN] = 0;
        m_state->c_cc[VTIME] = 0;
        WriteState();
        // Bytes that reached the device before this open belong to nobody: a fresh port starts empty.
        ::tcflush(fd, TCIFLUSH);
        // The speed is not set here, so the device keeps its current rate until SetBaudRate.
        SetByteSize(8);
        SetHardwareFlow(false);
        SetParity(0);
        SetStopBits(0);
        SetXonXoff(false);
    } catch (...) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        m_handle = -1;
        m_state.reset();
        throw;
    }
}

void CSerialPort::Close() {
    m_state.reset();
    if (m_handle < 0)
        return;
    int fd = m_handle;
    // The handle is marked closed before close() can fail, so a throw still leaves the object
    // closed.
    m_handle = -1;
    // The exclusive flag outlives this handle while another holder keeps the device open.
    ::ioctl(fd, TIOCNXCL);
    if (::close(fd) != 0)
        Fail("COMPort: failed to close.");
}

std::size_t CSerialPort::Read(std::uint8_t* buffer, std::size_t count) {
    if (m_handle < 0)
        Fail("COMPort: read failed.");
    if (count == 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(m_handle, buffer, count);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n == 0) {
            // With reads that return at once, nothing waiting and a line that hung up (device unplugged,
            // other end of a pseudo-terminal gone) both read as 0 bytes; only the hang-up shows in poll.
            pollfd wanted{m_handle, POLLIN, 0};
            // A zero-timeout poll only looks. A hang-up turns the empty read into a failure, so an
            // unplugged device does not read as an idle one.
            if (::poll(&wanted, 1, 0) > 0 && (wanted.revents & (POLLHUP | POLLERR | POLLNVAL)))
                Fail("COMPort: read failed.");
            return 0;
        }
        // An interrupted read is retried. EAGAIN means nothing is waiting, which reads as 0 bytes,
        // not as a failure.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Fail("COMPort: read failed.");
    }
}

// Writes every byte or throws: partial writes are continued, and when the output is full it polls
// up to kWriteStallMs for room, that limit starting over after each write that made progress.
std::size_t CSerialPort::Write(const std::uint8_t* buffer, std::size_t count) {
    if (m_handle < 0)
        Fail("COMPort: write failed.");
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_handle, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 falls through to the poll, like EAGAIN.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            Fail("COMPort: write failed.");
        pollfd wanted{m_handle, POLLOUT, 0};
        int ready = ::poll(&wanted, 1, kWriteStallMs);
        if (ready <= 0 || (wanted.revents & (POLLERR | POLLHUP | POLLNVAL)))
            Fail("COMPort: write failed.");
    }
    return done;
}

void CSerialPort::ReadState() {
    auto state = std::make_unique<termios>();
    if (m_handle < 0 || ::tcgetattr(m_handle, state.get()) != 0)
        Fail("COMPort: could not retrieve serial port state.");
    m_state = std::move(state);
}

void CSerialPort::WriteState() {
    if (m_handle < 0 || !m_state)
        Fail("COMPort: could not modify serial port state.");
    // A pseudo-terminal (a simulated scale) has no wire: it refuses parity and keeps 8 data bits, and
    // that must not cost the link that a real port would keep.
    if (::tcsetattr(m_handle, TCSANOW, m_state.get()) != 0 && !m_pseudoTerminal)
        Fail("COMPort: could not modify serial port state.");
}

void CSerialPort::SetBaudRate(int rate) {
    // An unknown rate throws before anything is written, so the device keeps its speed.
    speed_t code = SpeedCode(rate);
    if (!m_state || code == B0 || cfsetispeed(m_state.get(), code) != 0 ||
        cfsetospeed(m_state.get(), code) != 0)
        Fail("COMPort: could not modify serial port state.");
    WriteState();
}

// 0 none, 1 odd, 2 even, 3 mark, 4 space (mark and space use CMSPAR). Any other value throws.
void CSerialPort::SetParity(int parity) {
    if (!m_state || parity < 0 || parity > 4)
        Fail("COMPort: could not modify serial port state.");
    tcflag_t& c = m_state->c_cflag;
    // All three bits are cleared first, so going from mark (3) to even (2) keeps neither PARODD
    // nor CMSPAR.
    c &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case 1:
        c |= PARENB | PARODD;
        break;
    case 2:
        c |= PARENB;
        break;
    case 3:
        c |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        c |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    WriteState();
}

void CSerialPort::SetByteSize(int bits) {
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (!m_state || bits < 5 || bits > 8)
        Fail("COMPort: could not modify serial port state.");
    // CSIZE is cleared before the new size goes in: 7 bits picks sizes[2], CS7.
    m_state->c_cflag = (m_state->c_cflag & ~CSIZE) | sizes[bits - 5];
    WriteState();
}

void CSerialPort::SetStopBits(int stopBits) {
    // Only 0 (one stop bit) and 2 (CSTOPB set) are taken.
    if (!m_state || (stopBits != 0 && stopBits != 2))
        Fail("COMPort: could not modify serial port state.");
    if (stopBits == 2)
        m_state->c_cflag |= CSTOPB;
    else
        m_state->c_cflag &= ~CSTOPB;
    WriteState();
}

// Only stores the values: an interval of 0xFFFFFFFF marks reads that return at once and zeroes the
// other two.
void CSerialPort::SetTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant) {
    if (m_handle < 0)
        Fail("COMPort: failed to retrieve timeouts.");
    m_readInterval = interval;
    const bool returnAtOnce = interval == 0xFFFFFFFFu;
    m_readMultiplier = returnAtOnce ? 0 : multiplier;
    m_readConstant = returnAtOnce ? 0 : constant;
    // The handle is non-blocking, so a read returns at once with what is waiting whatever is asked here.
    if (::fcntl(m_handle, F_GETFL) < 0)
        Fail("COMPort: failed to modify timeouts.");
}

void CSerialPort::SetHardwareFlow(bool on) {
    if (!m_state)
        Fail("COMPort: could not modify serial port state.");
    if (on)
        m_state->c_cflag |= CRTSCTS;
    else
        m_state->c_cflag &= ~CRTSCTS;
    WriteState();
}

// IXON and IXOFF go together, so software flow control covers both directions.
void CSerialPort::SetXonXoff(bool on) {
    if (!m_state)
        Fail("COMPort: could not modify serial port state.");
    if (on)
        m_state->c_iflag |= IXON | IXOFF;
    else
        m_state->c_iflag &= ~(IXON | IXOFF);
    WriteState();
}
