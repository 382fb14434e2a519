// The waypoint path window on a path of 100 and of 1,000 waypoints, offscreen: a key typed into
// the shown waypoint's Name and Settings boxes, with the waypoint table shown below them, and a
// step to the next waypoint. Goal: a keystroke within a frame (16 ms).
//
// BM_TableFloor is what a table of the same size costs at least: a plain QTableView over a
// minimal model, its columns fitted once when filled, one cell changed per key and one repaint.
// BM_TypedTableFloor and BM_TypedSpeedFloor add the key typed into a plain box (and, for a
// speed, every later running time and the totals line set straight from it): the floors a
// keystroke of the window is held to, within 1.5 times. Compare them in one run:
//   waypoint_table_bench --benchmark_filter='Type|Floor' --benchmark_repetitions=7 \
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "base/app_state.h"
#include "editors/waypoint_path_editor.h"
#include "editors/waypoint_table_model.h"
#include "store/mission_document.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "window_bench_main.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

using namespace brisca;

namespace {

QByteArray longPath(int waypoints)
{
    return "[mission]\r\ntitle=Long path\r\n[waypoint_path.0]\r\nid=5000\r\n" + WaypointLines(waypoints);
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;

    explicit Fixture(int waypoints)
    {
        path = dir.filePath(QStringLiteral("long.mis"));
        WriteAgedFile(path, longPath(waypoints));
        appState().SettingsFile = dir.filePath(QStringLiteral("Brisca.ini"));
        WriteAgedFile(appState().SettingsFile, "[Brisca]\r\n");
    }
};

// The document of the mission with a path of `waypoints`.
std::shared_ptr<MissionDocument> useMission(int waypoints)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[waypoints];
    if (!f)
        f = std::make_unique<Fixture>(waypoints);
    appState().SettingsFile = f->dir.filePath(QStringLiteral("Brisca.ini"));
    return MissionDocument::open(f->path);
}

// One key per iteration with the repaint it causes: a character typed into the box, then
// Backspace, which takes it back; the box holds its text again at the end.
void typeAndTakeBack(benchmark::State &state, QLineEdit *edit)
{
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            SendKey(edit, Qt::Key_Backspace, QString(QChar(0x08)));
        else
            SendKey(edit, Qt::Key_5, QStringLiteral("5"));
        typed = !typed;
        QApplication::processEvents();
    }
    if (typed)
        SendKey(edit, Qt::Key_Backspace, QString(QChar(0x08)));
}

// The keys alternate between a character typed into the box and Backspace, which takes it back;
// each is one iteration, with the repaint it causes. `fromEnd` places the cursor that many
// characters before the end.
void BM_TypeInto(benchmark::State &state, const char *box, int fromEnd = 0)
{
    const int waypoints = int(state.range(0));
    WaypointPathEditor w(useMission(waypoints));
    w.show();
    QApplication::processEvents();
    // A waypoint in the middle, so the rows after it change their running time.
    w.findChild<QLineEdit *>(QStringLiteral("WPIx"))->setText(QString::number(waypoints / 2));
    auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(box));
    edit->setFocus();
    edit->end(false);
    edit->cursorBackward(false, fromEnd);
    QApplication::processEvents();
    const QString before = edit->text();
    typeAndTakeBack(state, edit);
    if (edit->text() != before)
        state.SkipWithError("the box does not hold its text again");
    state.counters["rows"] = double(w.findChild<QTableView *>(QStringLiteral("WaypointTable"))->model()->rowCount());
    w.hide();
}
void BM_TypeName(benchmark::State &state)
{
    BM_TypeInto(state, "WPName");
}
void BM_TypeSettings(benchmark::State &state)
{
    BM_TypeInto(state, "WPos");
}
// Into the speed, the last field but two: the leg times and the running time of every later
// waypoint change with it.
void BM_TypeSpeed(benchmark::State &state)
{
    BM_TypeInto(state, "WPos", 3);
}
BENCHMARK(BM_TypeName)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSettings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSpeed)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor: a model that holds its cells' texts and nothing else.
class PlainTable final : public QAbstractTableModel
{
public:
    explicit PlainTable(int rows) : m_cells(std::size_t(rows))
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
                m_cells[std::size_t(r)][std::size_t(c)] = c == 0 ? QString::number(r) : QStringLiteral("N51 %1.500").arg(c);
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_cells.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_cells[std::size_t(index.row())][std::size_t(index.column())];
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        m_cells[std::size_t(index.row())][std::size_t(index.column())] = value.toString();
        emit dataChanged(index, index);
        return true;
    }

    // Every cell of `column` from `firstRow` down takes `text`, in one change, as a running time
    // that a speed changes is shown again for each later waypoint.
    void setColumnFrom(int firstRow, int column, const QString &text)
    {
        for (std::size_t r = std::size_t(firstRow); r < m_cells.size(); ++r)
            m_cells[r][std::size_t(column)] = text;
        emit dataChanged(index(firstRow, column), index(rowCount() - 1, column));
    }

private:
    static constexpr int kColumns = WaypointPathEditor::ColumnCount;
    std::vector<std::array<QString, kColumns>> m_cells;
};

// The size the window gives its table, so that the floor shows as many rows and columns.
QSize editorTableSize(int waypoints)
{
    WaypointPathEditor w(useMission(waypoints));
    w.show();
    QApplication::processEvents();
    const QSize size = w.findChild<QTableView *>(QStringLiteral("WaypointTable"))->size();
    w.hide();
    return size;
}

// The plain table, shown at the window's table size with the cell `column` of the middle row in
// view, its columns fitted once.
struct FloorTable
{
    PlainTable model;
    QTableView view;
    QModelIndex cell;

    FloorTable(int rows, QWidget *parent) : model(rows), view(parent)
    {
        static std::map<int, QSize> sizes;
        if (!sizes.count(rows))
            sizes[rows] = editorTableSize(rows);
        view.setModel(&model);
        view.setFixedSize(sizes[rows]);
        view.verticalHeader()->setVisible(false);
        for (QHeaderView *header : {view.horizontalHeader(), view.verticalHeader()})
            header->setResizeContentsPrecision(0);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view.horizontalHeader()->setStretchLastSection(true);
        cell = model.index(rows / 2, WaypointPathEditor::ColName);
    }
    void fill()
    {
        view.scrollTo(cell);
        view.resizeColumnsToContents();
        QApplication::processEvents();
    }
};

// The cell alone: setData and one repaint per "key".
void BM_TableFloor(benchmark::State &state)
{
    FloorTable t(int(state.range(0)), nullptr);
    t.view.show();
    t.fill();
    const QString before = t.cell.data().toString();
    bool typed = false;
    for (auto _ : state) {
        t.model.setData(t.cell, typed ? before : before + QLatin1Char('5'), Qt::EditRole);
        typed = !typed;
        QApplication::processEvents();
    }
    state.counters["rows"] = double(t.model.rowCount());
}

// A plain line edit above the plain table, in one window: the floors below type into it.
struct TypedFloor
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    QLineEdit *edit = new QLineEdit(&window);
    FloorTable t;

    explicit TypedFloor(int rows) : t(rows, &window)
    {
        layout->addWidget(edit);
        layout->addWidget(&t.view);
    }
    ~TypedFloor()
    {
        // The view is a member, not the window's to delete.
        layout->removeWidget(&t.view);
        t.view.setParent(nullptr);
    }
    // Shows the window with `text` in the box, then types a character and takes it back in
    // turn, one key and its repaint per iteration.
    void run(benchmark::State &state, const QString &text)
    {
        window.show();
        edit->setText(text);
        edit->setFocus();
        t.fill();
        typeAndTakeBack(state, edit);
        state.counters["rows"] = double(t.model.rowCount());
    }
};

// A real key: typed into the box, whose edit sets the cell, and one repaint of both. What a
// keystroke into a box that a table follows costs at least.
void BM_TypedTableFloor(benchmark::State &state)
{
    TypedFloor f(int(state.range(0)));
    FloorTable &t = f.t;
    QObject::connect(f.edit, &QLineEdit::textEdited, &t.model,
                     [&t](const QString &text) { t.model.setData(t.cell, text, Qt::EditRole); });
    f.run(state, t.cell.data().toString());
}

// What a speed key shows at least: the typed box, the cell, the running time of every later
// waypoint and the path's totals line below the table, each set straight from the key.
void BM_TypedSpeedFloor(benchmark::State &state)
{
    TypedFloor f(int(state.range(0)));
    FloorTable &t = f.t;
    auto *totals = new QLabel(&f.window);
    f.layout->addWidget(totals);
    const int row = t.cell.row();
    QObject::connect(f.edit, &QLineEdit::textEdited, &t.model, [&t, totals, row](const QString &text) {
        t.model.setData(t.model.index(row, WaypointTableModel::ColSpeed), text, Qt::EditRole);
        const QString eta = QStringLiteral("%1:%2").arg(text.size() % 24).arg(text.size() % 60, 2, 10, QLatin1Char('0'));
        t.model.setColumnFrom(row + 1, WaypointTableModel::ColEta, eta);
        totals->setText(QStringLiteral("Total: %1 nm, %2").arg(text.size() * 7).arg(eta));
    });
    f.run(state, QStringLiteral("300"));
}
BENCHMARK(BM_TableFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedSpeedFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedTableFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Showing the next or the previous waypoint with VScroll2, which fills the table again.
void BM_StepWaypoint(benchmark::State &state)
{
    const int waypoints = int(state.range(0));
    WaypointPathEditor w(useMission(waypoints));
    w.show();
    QApplication::processEvents();
    auto *bar = w.findChild<QScrollBar *>(QStringLiteral("VScroll2"));
    bar->setValue(waypoints / 2);
    bool up = false;
    for (auto _ : state) {
        bar->setValue(bar->value() + (up ? -1 : 1));
        up = !up;
        QApplication::processEvents();
    }
    w.hide();
}
BENCHMARK(BM_StepWaypoint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
