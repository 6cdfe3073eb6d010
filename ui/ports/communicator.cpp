#include "ui/ports/communicator.h"

#include "platform/file_descriptor.h"
#include "ui/core/wx_utf8.h"
#include "ui/ports/port_paths.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavelon::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a write may wait for each byte, as the port's write time-out.
constexpr std::chrono::milliseconds writeWaitPerByte(100);

void report(const char* call, int error) {
    wxLogSysError(error, _("%s function failed."), call);
}

// The termios speed of a baud rate; 0 for one termios has no constant for.
speed_t speedConstant(int baud) {
    switch (baud) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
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
    default:
        return 0;
    }
}

// The character size flag of a number of data bits; none for 4.
bool sizeFlag(int bits, tcflag_t& flag) {
    switch (bits) {
    case 5:
        flag = CS5;
        return true;
    case 6:
        flag = CS6;
        return true;
    case 7:
        flag = CS7;
        return true;
    case 8:
        flag = CS8;
        return true;
    default:
        return false;
    }
}

bool parityFlags(int parity, tcflag_t& flags) {
    switch (parity) {
    case CommSettings::noParity:
        flags = 0;
        return true;
    case CommSettings::oddParity:
        flags = PARENB | PARODD;
        return true;
    case CommSettings::evenParity:
        flags = PARENB;
        return true;
    case CommSettings::markParity:
        flags = PARENB | CMSPAR | PARODD;
        return true;
    case CommSettings::spaceParity:
        flags = PARENB | CMSPAR;
        return true;
    default:
        return false;
    }
}

// Raises or drops a modem line; a device without modem lines (a pseudo-terminal) has nothing
// to set, which is no failure.
bool setModemLine(int fd, int line, bool on) {
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return true;
    return errno == ENOTTY || errno == EINVAL;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writes every byte, waiting while the device takes none, at most 100 ms per byte in all.
// False with errno set otherwise (ETIMEDOUT when the time ran out).
bool writeAll(int fd, const char* data, std::size_t length) {
    const Clock::time_point deadline = Clock::now() + writeWaitPerByte * length;
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written > 0) {
            data += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd ready{fd, POLLOUT, 0};
        const int wait = millisecondsUntil(deadline);
        const int polled = wait > 0 ? ::poll(&ready, 1, wait) : 0;
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled == 0) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

// Waits until what was written has left the port. The wait is bounded like a write (100 ms per
// byte still queued), so a line held by its handshake cannot stop the program. A device that
// is no terminal (a parallel port) keeps nothing queued here.
bool drain(int fd) {
    if (!::isatty(fd))
        return true;
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        const Clock::time_point deadline = Clock::now() + writeWaitPerByte * (queued + 1);
        while (queued > 0) {
            if (Clock::now() > deadline) {
                errno = ETIMEDOUT;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
                break;
        }
    }
    while (::tcdrain(fd) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

struct Communicator::Implementation {
    platform::FileDescriptor port{-1};
    CommSettings settings;
    int idleWait = 0;
};

Communicator::Communicator(const CommSettings& settings, int idleWait)
    : d_(std::make_unique<Implementation>()) {
    d_->settings = settings;
    d_->idleWait = idleWait;
}

Communicator::~Communicator() {
    if (isOpen())
        close();
}

bool Communicator::isOpen() const {
    return d_->port.get() >= 0;
}

bool Communicator::open() {
    if (isOpen())
        return false;
    const CommSettings& settings = d_->settings;
    const wxString path = PortPaths::current().devicePath(settings.portName());
    // Never blocking: a serial line without carrier must not hold the open, and writes wait
    // only as long as the write time-out allows.
    const int access = settings.isCom() ? O_RDWR : O_WRONLY;
    int fd = -1;
    do
        fd = ::open(path.fn_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        report("CreateFile", errno);
        return false;
    }
    d_->port.reset(fd);
    // A stored port path may lead anywhere, links included: only a device or a pipe is a port,
    // judged on what was opened, so no file is written in place of one.
    struct stat opened {};
    const bool examined = ::fstat(fd, &opened) == 0;
    if (!examined || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
        const int error = examined ? ENODEV : errno;
        d_->port.close();
        report("CreateFile", error);
        return false;
    }
    // Held alone: the lock keeps out every other holder, TIOCEXCL other opens of the terminal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (::isatty(fd) && ::ioctl(fd, TIOCEXCL) != 0)) {
        const int error = errno;
        closeAfterFailure();
        report("CreateFile", error);
        return false;
    }
    if (!settings.isCom())
        return true;
    if (applyLineSettings() && applyTimeouts())
        return true;
    closeAfterFailure();
    return false;
}

bool lineSettingsFor(const CommSettings& settings, termios& line) {
    tcflag_t size = 0;
    tcflag_t parity = 0;
    const speed_t speed = speedConstant(settings.baudRate());
    const bool stopBitsKnown = settings.stopBits == CommSettings::oneStopBit ||
                               settings.stopBits == CommSettings::twoStopBits;
    if (!speed || !sizeFlag(settings.byteSize(), size) || !stopBitsKnown ||
        !parityFlags(settings.parity, parity))
        return false;
    ::cfmakeraw(&line);
    line.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD | size | parity;
    if (settings.stopBits == CommSettings::twoStopBits)
        line.c_cflag |= CSTOPB;
    if (settings.rtsCts)
        line.c_cflag |= CRTSCTS;
    line.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (settings.xonXOff)
        line.c_iflag |= IXON | IXOFF;
    if (parity)
        line.c_iflag |= INPCK;
    return ::cfsetispeed(&line, speed) == 0 && ::cfsetospeed(&line, speed) == 0;
}

bool Communicator::applyLineSettings() {
    const int fd = d_->port.get();
    termios line{};
    if (::tcgetattr(fd, &line) != 0) {
        report("GetCommState", errno);
        return false;
    }
    if (!lineSettingsFor(d_->settings, line)) {
        report("SetCommState", EINVAL);
        return false;
    }
    if (::tcsetattr(fd, TCSANOW, &line) != 0 || !setModemLine(fd, TIOCM_DTR, d_->settings.dtr)) {
        report("SetCommState", errno);
        return false;
    }
    return true;
}

bool Communicator::applyTimeouts() {
    const int fd = d_->port.get();
    termios line{};
    if (::tcgetattr(fd, &line) == 0) {
        // Reads return at once with what has arrived; receive polls.
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &line) == 0)
            return true;
    }
    report("SetCommTimeouts", errno);
    return false;
}

void Communicator::closeAfterFailure() {
    const int error = errno;
    close();
    errno = error;
}

bool Communicator::close() {
    if (!isOpen())
        return false;
    // The terminal is not left exclusive for whoever opens it next.
    if (::isatty(d_->port.get()))
        ::ioctl(d_->port.get(), TIOCNXCL);
    return d_->port.close();
}

bool Communicator::send(char c) {
    if (!writeAll(d_->port.get(), &c, 1)) {
        report("WriteFile", errno);
        return false;
    }
    return true;
}

bool Communicator::send(const char* data, unsigned long length) {
    if (length == 0)
        return true;
    if (!send(data[0]))
        return false;
    if (!drain(d_->port.get())) {
        report("FlushFileBuffers", errno);
        return false;
    }
    if (length > 1 && !writeAll(d_->port.get(), data + 1, length - 1)) {
        report("WriteFile", errno);
        return false;
    }
    return true;
}

bool Communicator::send(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return send(bytes.data(), static_cast<unsigned long>(bytes.length()));
}

bool Communicator::receive(char* buffer, unsigned long length, unsigned long& received) {
    received = 0;
    bool idle = false;
    while (received < length) {
        const ssize_t got = ::read(d_->port.get(), buffer + received, length - received);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (got > 0) {
            received += static_cast<unsigned long>(got);
            idle = false;
            continue;
        }
        if (idle)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(d_->idleWait));
        idle = true;
    }
    return received != 0;
}

bool Communicator::receive(wxString& text, unsigned long length) {
    std::vector<char> buffer(length + 1, '\0');
    unsigned long received = 0;
    if (!receive(buffer.data(), length, received))
        return false;
    buffer[received] = '\0';
    const wxString read = fromUtf8(buffer.data());
    text = !read.empty() || !buffer[0] ? read : wxString::From8BitData(buffer.data());
    return true;
}

bool Communicator::receive(char& c) {
    unsigned long received = 0;
    return receive(&c, 1, received) && received == 1;
}

bool Communicator::purgeBuffers() {
    return ::tcflush(d_->port.get(), TCIOFLUSH) == 0;
}

bool Communicator::setRtsState(bool on) {
    int line = TIOCM_RTS;
    return ::ioctl(d_->port.get(), on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

} // namespace tavelon::ui
