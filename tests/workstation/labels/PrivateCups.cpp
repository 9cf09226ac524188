/*
 * Runs a private cupsd for the tests. The constructor opens the temporary folder to other users,
 * creates its subfolders and writes cupsd.conf and cups-files.conf so that spool, state, cache and
 * logs all stay in the folder. It then starts cupsd in the foreground and waits for the socket
 * file to appear, recording why in failure if it does not. run and addQueue point each CUPS tool
 * at that socket through CUPS_SERVER; they are meant for use after error() is empty. The
 * destructor stops the scheduler, escalating to a kill.
 */
#include "PrivateCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port nobody listens on now.
int freePort() {
    // The value-initialised address leaves sin_port at 0, so bind lets the system pick a free
    // loopback port, which getsockname reads back before the socket is closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Replaces the file's contents with text.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

} // namespace

PrivateCups::PrivateCups() {
    // cupsd's filters run as the user lp and must reach the spool through this folder.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    // The permissions above amount to mode 0755. mkpath of spool/tmp creates spool as well, and
    // these are the folders that the two configuration files name.
    const QDir root(folder.path());
    for (const char* sub : {"spool/tmp", "state", "cache", "log", "ppd", "out"})
        root.mkpath(QLatin1String(sub));
    const QByteArray dir = folder.path().toUtf8();
    // The scheduler listens on a picked loopback port and on cups.sock in the folder, with
    // browsing and the web interface off and no authentication asked.
    write(path(QStringLiteral("cupsd.conf")),
          "LogLevel debug\nListen 127.0.0.1:" + QByteArray::number(freePort()) + "\nListen " + dir +
              "/cups.sock\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice lets a queue write its output into this folder; the other folders keep everything here.
    write(path(QStringLiteral("cups-files.conf")),
          "ServerRoot " + dir + "\nRequestRoot " + dir + "/spool\nTempDir " + dir + "/spool/tmp\nStateDir " +
              dir + "/state\nCacheDir " + dir +
              "/cache\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\n"
              "DocumentRoot /usr/share/cups/doc-root\nErrorLog " +
              dir + "/log/error_log\nAccessLog " + dir + "/log/access_log\nPageLog " + dir +
              "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");

    // DataDir and ServerBin in cups-files.conf still point at the installed CUPS, so its filters
    // and backends run while everything written stays here.
    cupsd.setProgram(QStringLiteral("/usr/sbin/cupsd"));
    // -f keeps cupsd in the foreground so this QProcess tracks it, and -c and -s point it at the
    // two files just written.
    cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                        QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    // Merged output lets a start failure quote everything cupsd printed.
    cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before cupsd starts, so the kernel sends cupsd SIGTERM when the test
    // process dies.
    cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd.start();
    // On this failure the constructor returns early, and error() reports the reason.
    if (!cupsd.waitForStarted(5000)) {
        failure = QStringLiteral("cupsd не запускается: %1").arg(cupsd.errorString());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for the socket file, giving up after 10 seconds or as soon as cupsd exits.
    while (!QFileInfo::exists(server()) && clock.elapsed() < 10000 && cupsd.state() == QProcess::Running)
        QThread::msleep(20);
    // failure carries cupsd's own output and the last 2000 characters of its error log.
    if (!QFileInfo::exists(server()))
        failure = QStringLiteral("cupsd не слушает: %1\n%2")
                      .arg(QString::fromUtf8(cupsd.readAll()), log().right(2000));
}

PrivateCups::~PrivateCups() {
    // There is nothing to stop when cupsd never started or has already exited.
    if (cupsd.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM and allows 5 seconds; otherwise sends SIGKILL and waits up to 2 more seconds
    // for the process to be collected.
    cupsd.terminate();
    if (!cupsd.waitForFinished(5000))
        cupsd.kill();
    cupsd.waitForFinished(2000);
}

QString PrivateCups::addQueue(const QStringList& lpadminArguments) {
    return run(QStringLiteral("/usr/sbin/lpadmin"), lpadminArguments);
}

QString PrivateCups::run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER sends the tool to this scheduler's socket instead of the machine's own.
    environment.insert(QStringLiteral("CUPS_SERVER"), server());
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    tool.waitForFinished(20000);
    const QString words = QString::fromUtf8(tool.readAll());
    // Output is returned only on a crash or a non-zero exit code; success gives an empty string.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 ? QString() : words;
}

QString PrivateCups::log() const {
    // Empty when the error log cannot be opened.
    QFile file(path(QStringLiteral("log/error_log")));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
