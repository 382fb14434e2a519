// The main window's caption names the project's version and the day of the sources the build
// was made from, as the build configuration passed them, so two builds of one commit agree.
#include "mainwin_fixture.h"

#include <QDate>

using namespace brisca;
using namespace brisca::test;

namespace {

TEST_F(MainWinTest, CaptionNamesTheProjectVersionAndTheDayOfTheSources)
{
    writeSettings();
    openMenu(cfs());
    const QString day = QStringLiteral(BRISCA_EXPECTED_BUILD_DATE);
    EXPECT_TRUE(QDate::fromString(day, Qt::ISODate).isValid()) << qPrintable(day);
    EXPECT_EQ(menu->windowTitle(),
              QStringLiteral("Brisca Mission Editor " BRISCA_EXPECTED_VERSION " (built ") + day +
                  QLatin1Char(')'));
}

} // namespace
