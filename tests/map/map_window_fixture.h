#pragma once
// The map window opened as the user opens it, with a stand-in unit editor, scripted dialogs and
// no printer, and the mouse actions the window tests share.
#include "route/captured_waypoints.h"
#include "map/map_window.h"
#include "map/map_canvas.h"
#include "map/map_fixture.h"
#include "map/map_print.h"
#include "support/scripted_dialogs.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brisca::test {

// A stand-in for the unit editor: its PLat and PLong boxes and the position link.
class FakeUnitEditor final : public QWidget, public PositionTarget
{
public:
    FakeUnitEditor()
    {
        setObjectName(QStringLiteral("Unit"));
        lat = new QLineEdit(this);
        lat->setObjectName(QStringLiteral("PLat"));
        lon = new QLineEdit(this);
        lon->setObjectName(QStringLiteral("PLong"));
        lon->move(0, 30);
    }
    void setPosition(const QString &latitude, const QString &longitude) override
    {
        lat->setText(latitude);
        lon->setText(longitude);
        ++positionsSet;
    }
    bool hasPosition() const override { return !lat->text().isEmpty() || !lon->text().isEmpty(); }
    QLineEdit *lat;
    QLineEdit *lon;
    int positionsSet = 0;
};

// The stand-in the registry made last, or null.
inline FakeUnitEditor *&unitEditor()
{
    static FakeUnitEditor *editor = nullptr;
    return editor;
}

class MapWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OverrideSystemPrinter(false);
        WindowRegistry::instance().registerWindow(windows::Unit, [] {
            unitEditor() = new FakeUnitEditor;
            return unitEditor();
        });
        CapturedWaypoints() = {};
        world.madeCurrent = [this] {
            if (map)
                map->setDocument(WindowRegistry::instance().document());
        };
    }
    void TearDown() override
    {
        map.reset();
        WindowRegistry::instance().closeAll();
        WindowRegistry::instance().forgetAll();
        unitEditor() = nullptr;
        OverrideSystemPrinter(std::nullopt);
        progressLink() = ProgressLink{};
    }

    // Opens the window; with `fit`, sized so the chart is 800 by 560 pixels, 400 to the degree
    // of longitude and 560 to the degree of latitude over the test area.
    MapWindow &open(bool fit = true)
    {
        map = std::make_unique<MapWindow>(WindowRegistry::instance().document());
        map->show();
        if (fit) {
            const QSize want(800, 560);
            map->resize(map->size() + want - canvas()->size());
            for (int i = 0; i < 50 && canvas()->size() != want; ++i)
                QTest::qWait(5);
            EXPECT_EQ(canvas()->size(), want);
        }
        return *map;
    }
    template <class T> T *child(const char *name) const
    {
        T *c = map->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QAction *action(const char *name) const { return child<QAction>(name); }
    MapCanvas *canvas() const { return map->surface(); }
    // Where a position lies on the surface, to the nearest pixel.
    QPoint at(double lat, double lon) const { return map->projection().toSurface(lat, lon).toPoint(); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    void rightClick(QPoint p)
    {
        QTest::mouseMove(canvas(), p);
        QTest::mousePress(canvas(), Qt::RightButton, {}, p);
        QTest::mouseRelease(canvas(), Qt::RightButton, {}, p);
    }

    MapWorld world;
    ScriptedDialogs dialogs;
    std::unique_ptr<MapWindow> map;
};

} // namespace brisca::test
