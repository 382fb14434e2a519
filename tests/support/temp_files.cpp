/*
 * Makes, reads and ages the files that tests work on. readBytes gives empty bytes for a file it
 * cannot open, so a missing file looks like an empty one.
 */
#include "support/temp_files.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace brisca::test {

TempDir::TempDir()
{
    EXPECT_TRUE(m_dir.isValid());
}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString p = file(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(p);
    f.write(bytes);
    return p;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ageFile(const QString &path, int seconds)
{
    // ReadWrite keeps the content; WriteOnly alone would truncate it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace brisca::test
