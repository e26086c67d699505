/*
 * Runs every test under a windowless Qt application that uses the C locale and fixed application
 * names.
 */
#include <gtest/gtest.h>

#include <QLocale>

#ifdef QUORLIN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests never need a display; test discovery runs this main too.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fixing the process locale and Qt's default locale keeps number and text formatting the same
    // on every machine.
    setenv("LC_ALL", "C.UTF-8", 1);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed gtest's own flags from argc and argv, so Qt sees only
    // what is left.
    TestApplication app(argc, argv);
    // QSettings stores its defaults under these names, which keeps what the tests write apart from
    // the real program's settings.
    TestApplication::setOrganizationName(QStringLiteral("BrantmoorTests"));
    TestApplication::setApplicationName(QStringLiteral("QuorlinTests"));
    return RUN_ALL_TESTS();
}
