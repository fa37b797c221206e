// A second process that appends to the same log through the real handler.
//
// logwriter <folder> <tag> <count> [--fatal]
//
// Logs one line before the handler exists, installs it on <folder>, prints
// "ready", waits until its standard input ends, then logs <count> lines
// "logwriter: line <tag> <n> <length> <length times x>" (every tenth one
// several KB long) and, with --fatal, one fatal message at the end.

#include "app/logfile.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const bool fatal = argc > 4 && std::strcmp(argv[4], "--fatal") == 0;

    qInfo().noquote() << "logwriter: before install" << tag;
    if (!logfile::install(folder))
        return 3;

    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);

    for (int n = 0; n < count; ++n) {
        const int length = n % 10 == 0 ? 6000 + n : n % 37;
        qInfo().noquote() << "logwriter: line" << tag << n << length
                          << QString(length, QLatin1Char('x'));
    }

    if (fatal) {
        // The abort that follows should leave no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        qFatal("logwriter: fatal %s 致命", qPrintable(tag));
    }
    return 0;
}
