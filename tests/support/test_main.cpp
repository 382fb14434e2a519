// Test entry point: every test program runs inside an offscreen QApplication, so widget
// tests drive real windows and foundation tests see the same environment as the editor.
// The user's own settings live in a configuration folder of the test program's own, emptied
// before each test, so no test reads or writes the real ones or another test's.
#include "ui/user_settings.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FreshUserSettings final : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        brisca::UserSettings settings;
        settings.clear();
        settings.sync();
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QStandardPaths::setTestModeEnabled(true);
#else
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserSettings);
    return RUN_ALL_TESTS();
}
