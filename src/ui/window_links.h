#pragma once
// What one window may ask of another without reaching into its controls: the window names
// the registry knows, the main window's two labels, a record index, a map position.
#include "base/progress.h"

#include <QString>

#include <functional>
#include <memory>

namespace brisca {

class MissionDocument;

namespace windows {
inline const QString Mission = QStringLiteral("Mission");
inline const QString Unit = QStringLiteral("Unit");
inline const QString UnitTypes = QStringLiteral("UnitTypes");
inline const QString WyptPath = QStringLiteral("WyptPath");
inline const QString Formation = QStringLiteral("Formation");
inline const QString Runway = QStringLiteral("Runway");
inline const QString Map2 = QStringLiteral("Map2");
inline const QString ErrLog = QStringLiteral("fErrLog");
} // namespace windows

// A window that shows one record of a numbered kind; setting the index loads that record
// exactly as if the user had typed it into the index box.
class RecordIndexTarget
{
public:
    virtual ~RecordIndexTarget() = default;
    virtual void setRecordIndex(const QString &index) = 0;
};

// A window that shows whichever mission the main window makes current: it is given that
// mission's document when it opens and each time another mission becomes current (nullptr
// when none is).
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;
    virtual void setDocument(const std::shared_ptr<MissionDocument> &document) = 0;
};

// The unit editor takes a position clicked on the map.
class PositionTarget
{
public:
    virtual ~PositionTarget() = default;
    virtual void setPosition(const QString &latitude, const QString &longitude) = 0;
    // Whether the shown record already holds a position that setPosition would replace.
    virtual bool hasPosition() const = 0;
};

// The main window's labels, as the other windows see them. The main window installs the
// functions; without a main window (tests of a single editor) they read "" and do nothing.
struct MainWindowLink
{
    std::function<QString()> fileName;                // text of FName
    std::function<void(const QString &)> setTitle;    // MTitle, typed live in the mission editor
};
MainWindowLink &mainWindowLink();
QString MainWindowFileName();
void SetMainWindowTitle(const QString &title);


// Shows the named window through the registry and sets its record index.
void ShowRecord(const QString &window, const QString &index);

} // namespace brisca
