#pragma once
// A mission written for a benchmark, an hour old: missions on disk are normally older than a
// few seconds, and the store compares a just-written file by content at every check until its
// time stamp can be trusted.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

inline void WriteAgedFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
}
