#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test fixture owning a fresh temporary folder, with helpers that create
// files and folders inside it (parents made as needed).
class TempTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes `bytes` to `relative` and returns its full path.
    QString Write(const QString& relative, const QByteArray& bytes);
    // Makes the folder `relative` and returns its full path.
    QString Folder(const QString& relative);
    // Names of everything in `folder` (hidden entries and links included), sorted.
    static QStringList FilesIn(const QString& folder);

    QTemporaryDir m_dir;
};
