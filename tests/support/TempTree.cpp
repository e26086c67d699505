/*
 * File helpers for TempTreeTest. Each helper works on paths resolved inside the fixture's
 * temporary folder and checks each step with gtest.
 */
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TempTreeTest::Write(const QString& relative, const QByteArray& bytes)
{
    const QString path = Path(relative);
    // Makes the parent folders first, so a nested relative path such as "a/b/c.txt" can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // EXPECT is used rather than ASSERT, because gtest's ASSERT macros work only in functions that
    // return void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

QString TempTreeTest::Folder(const QString& relative)
{
    EXPECT_TRUE(QDir().mkpath(Path(relative)));
    return Path(relative);
}

QStringList TempTreeTest::FilesIn(const QString& folder)
{
    // Hidden and System entries are included so that any leftover file shows up when two listings
    // are compared.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}
