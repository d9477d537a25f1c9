/*
 * A QTreeWidget used as a flat, row-selecting list whose rows carry their own cell colours and are
 * drawn here in the four looks ChooseLook picks. Columns are set up in three calls:
 * SetColumnTitles and SetColumnWidths store titles and percentages, then CreateColumns checks them
 * against columnCount_ and applies them. AddRow refuses rows whose cell count differs. Each row is
 * a ColorListItem owning a CMyLParam filled with the palette's window colours, which
 * SetCellBackground changes. Recording rows also keep their file path and channel letters in item
 * roles, used for the red corner of marked files and for eliding long names in the middle.
 */
#include "controls/ColorListCtrl.h"

#include "controls/MemDCVindrel.h"
#include "controls/Skin.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace {

// The file a recording row shows, kept with its first cell.
constexpr int kFilePathRole = Qt::UserRole + 1;
// The letters of a set's channels, which the first cell's text ends with in brackets.
constexpr int kChannelsRole = Qt::UserRole + 2;

// A row of the list; it owns the colours of its cells.
class ColorListItem : public QTreeWidgetItem {
public:
    // The item owns its colours through the unique pointer, so they are freed when the item is
    // deleted.
    ColorListItem(const QStringList& texts, std::unique_ptr<CMyLParam> colours)
        : QTreeWidgetItem(texts), colours_(std::move(colours))
    {
        // Rows can be selected but not edited or checked.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    CMyLParam* colours() const { return colours_.get(); }

private:
    std::unique_ptr<CMyLParam> colours_;
};

}  // namespace

CColorListCtrl::CColorListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list has no columns until CreateColumns succeeds.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CColorListCtrl::~CColorListCtrl() { DeleteAllRows(); }

QColor CColorListCtrl::systemColour(ListColour which) const
{
    const QPalette& p = palette();
    switch (which) {
    // Colours come from the Active group, so a row's look does not change with window activation.
    case ListColour::Window: return p.color(QPalette::Active, QPalette::Base);
    case ListColour::WindowText: return p.color(QPalette::Active, QPalette::Text);
    case ListColour::ActiveCaption: return p.color(QPalette::Active, QPalette::Highlight);
    case ListColour::InactiveCaption: {
        // The inactive selection colour where the platform has a distinct one, else a grey that
        // still tells the row apart.
        const QColor inactive = p.color(QPalette::Inactive, QPalette::Highlight);
        return inactive != p.color(QPalette::Active, QPalette::Highlight)
                   ? inactive
                   : p.color(QPalette::Active, QPalette::Midlight);
    }
    case ListColour::HighlightText: return p.color(QPalette::Active, QPalette::HighlightedText);
    }
    // Reached only for a value outside the enumeration, giving an invalid colour.
    return {};
}

int CColorListCtrl::SetColumnTitles(const QStringList& titles)
{
    // Nothing is checked here; CreateColumns does it.
    columnTitles_ = titles;
    return 0;
}

int CColorListCtrl::SetColumnWidths(const std::vector<std::uint8_t>& percentages)
{
    columnWidths_ = percentages;
    return 0;
}

int CColorListCtrl::CreateColumns()
{
    const CreateColumnsResult check = CheckColumns(columnTitles_, columnWidths_, columnCount_);
    if (check != ColumnsCreated)
        return check;
    // Widths come from the widget's width at this call; resizeEvent does not recompute them.
    const std::vector<int> widths = ColumnWidths(width(), *columnWidths_);
    setColumnCount(columnCount_);
    setHeaderLabels(*columnTitles_);
    // CheckColumns made both lists exactly columnCount_ long, so widths has an entry for every j.
    for (int j = 0; j < columnCount_; ++j) {
        headerItem()->setTextAlignment(j, Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(j, widths[static_cast<std::size_t>(j)]);
    }
    return ColumnsCreated;
}

int CColorListCtrl::AddRow(const QStringList& texts)
{
    // Returns -1 for a wrong cell count, otherwise the new row's index.
    if (texts.size() != columnCount_)
        return -1;
    auto colours = std::make_unique<CMyLParam>(columnCount_, systemColour(ListColour::Window),
                                               systemColour(ListColour::WindowText));
    auto* item = new ColorListItem(texts, std::move(colours));
    addTopLevelItem(item);  // the list owns the item
    item->setSelected(false);
    return indexOfTopLevelItem(item);
}

void CColorListCtrl::SetMarkedFiles(QSet<QString> files)
{
    markedFiles_ = std::move(files);
    viewport()->update();
}

// Rows added through AddRow alone have no file path, so they never match a non-empty path.
bool CColorListCtrl::rowMarked(int row) const
{
    const QTreeWidgetItem* it = topLevelItem(row);
    return it && markedFiles_.contains(it->data(0, kFilePathRole).toString());
}

void CColorListCtrl::AddRecordingRow(const QString& filePath, const QString& dateText, bool highlight, int rowIndex,
                                     const QString& channels)
{
    // The path and letters are stored only when the row was added.
    if (const int added = AddRow(RecordingCells(filePath, dateText, channels)); added >= 0) {
        topLevelItem(added)->setData(0, kFilePathRole, filePath);
        topLevelItem(added)->setData(0, kChannelsRole, channels);
    }
    // Highlighting goes to the row named by rowIndex, which need not be the row just added.
    if (!highlight)
        return;
    // Column 3 is asked for as well and refused: rows have three cells.
    for (int column = 3; column >= 0; --column) {
        const CMyLParam* c = colours(rowIndex);
        if (c && c->cellCount > column)
            SetCellBackground(rowIndex, kHighlightGrey, column);
    }
}

int CColorListCtrl::SetCellBackground(int row, const QColor& colour, int column)
{
    CMyLParam* c = colours(row);
    // Returns 0 for a missing row or a column outside its cells, 1 after the change; the repaint
    // covers the row's full width.
    if (!c || column < 0 || column >= c->cellCount)
        return 0;
    c->cellBackColours[column] = colour;
    if (QTreeWidgetItem* it = topLevelItem(row)) {
        const QRect r = visualItemRect(it);
        viewport()->update(0, r.top(), viewport()->width(), r.height());
    }
    return 1;
}

int CColorListCtrl::DeleteAllRows()
{
    // Each item deletes its colours with itself.
    while (topLevelItemCount() > 0)
        delete takeTopLevelItem(0);
    return 1;
}

CMyLParam* CColorListCtrl::colours(int row) const
{
    if (row < 0 || row >= topLevelItemCount())
        return nullptr;
    // Items of any other type yield no colours.
    auto* item = dynamic_cast<ColorListItem*>(topLevelItem(row));
    return item ? item->colours() : nullptr;
}

const CMyLParam* CColorListCtrl::rowColours(int row) const { return colours(row); }

std::vector<int> CColorListCtrl::currentColumnWidths() const
{
    std::vector<int> widths;
    for (int j = 0; j < header()->count(); ++j)
        widths.push_back(header()->sectionSize(header()->logicalIndex(j)));
    return widths;
}

bool CColorListCtrl::isHighlighted(int row) const
{
    const QTreeWidgetItem* it = topLevelItem(row);
    if (!it || !it->isSelected())
        return false;
    // A selected row counts as highlighted only while the list has focus or showSelectionAlways_
    // is set.
    return hasFocus() || showSelectionAlways_;
}

int CColorListCtrl::lookOfRow(int row) const
{
    // 0 marks a row without colours; drawRow draws nothing for it.
    if (!colours(row))
        return 0;
    const bool focusRow = currentIndex().isValid() && currentIndex().row() == row;
    return ChooseLook(DrawAction::Entire, isHighlighted(row), hasFocus(), focusRow);
}

void CColorListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // resizeEvent repaints the viewport only once this has been set by a first drawn row.
    drawnOnce_ = true;
    const int row = index.row();
    const CMyLParam* c = colours(row);
    if (!c)
        return;
    const int look = lookOfRow(row);

    const std::vector<int> widths = currentColumnWidths();
    int total = 0;
    for (int w : widths)
        total += w;
    // The row spans all columns, starting at minus the header's scroll offset so it moves with
    // horizontal scrolling.
    const QRect bounds(-header()->offset(), option.rect.top(), total, option.rect.height());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(font());
    const auto cellRect = [&](int j) {
        int x = bounds.left();
        for (int k = 0; k < j; ++k)
            x += widths[static_cast<std::size_t>(k)];
        return QRect(x, bounds.top(), widths[static_cast<std::size_t>(j)], bounds.height());
    };
    const auto drawTexts = [&](const QColor& textColour, const QList<QColor>* perCell) {
        for (int j = 0; j < static_cast<int>(widths.size()); ++j) {
            // Text is inset by one pixel and clipped to that rectangle.
            const QRect text = cellRect(j).adjusted(1, 1, -1, -1);
            QColor colour = textColour;
            if (perCell)
                colour = j < c->cellCount ? (*perCell)[j] : systemColour(ListColour::WindowText);
            painter->setPen(colour);
            painter->save();
            painter->setClipRect(text, Qt::IntersectClip);
            QString shown = index.sibling(row, j).data().toString();
            const QString channels = j == 0 ? index.sibling(row, 0).data(kChannelsRole).toString() : QString();
            const QFontMetrics metrics = painter->fontMetrics();
            if (!channels.isEmpty() && metrics.horizontalAdvance(shown) > text.width()) {
                // A long name gives way in its middle, so that the set's letters stay in sight.
                const QString letters = QStringLiteral(" (") + channels + u')';
                // Relies on the text ending with the letters as RecordingCells builds it: for
                // channels "F,B" the last 6 characters, " (F,B)", are cut off, the rest is elided
                // and the letters appended again.
                const QString name = shown.left(shown.size() - letters.size());
                shown = metrics.elidedText(name, Qt::ElideMiddle, text.width() - metrics.horizontalAdvance(letters)) +
                        letters;
            }
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            painter->restore();
        }
    };
    const auto dottedFrame = [&](const QColor& colour) {
        painter->setPen(QPen(colour, 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(bounds.adjusted(0, 0, -1, -1));
    };

    switch (look) {
    // Looks 1 and 2 share the highlight fill; only the focus row adds a frame, dotted or by XOR.
    case 1:
    case 2:
        painter->fillRect(bounds, systemColour(ListColour::ActiveCaption));
        if (look == 1) {
            if (dottedFocus_)
                dottedFrame(systemColour(ListColour::HighlightText));
            else
                DrawFocusRectXor(*painter, bounds);
        }
        drawTexts(systemColour(ListColour::HighlightText), nullptr);
        break;
    case 4:
        // Look 4 fills with the inactive selection colour and keeps window-colour text.
        painter->fillRect(bounds, systemColour(ListColour::InactiveCaption));
        if (!cellBorders_)
            dottedFrame(systemColour(ListColour::InactiveCaption));
        drawTexts(systemColour(ListColour::WindowText), nullptr);
        break;
    default:
        // Look 3 paints each cell with its own background; columns beyond cellCount use the window
        // colour.
        for (int j = 0; j < static_cast<int>(widths.size()); ++j) {
            const QRect cell = cellRect(j);
            painter->fillRect(cell, j < c->cellCount ? c->cellBackColours[j] : systemColour(ListColour::Window));
            if (cellBorders_) {
                painter->setPen(systemColour(ListColour::WindowText));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        drawTexts(QColor(), &c->cellTextColours);
        break;
    }
    if (!markedFiles_.isEmpty() && rowMarked(row)) {
        // A red corner in the row's top left, drawn over the first cell.
        const int size = std::max(4, bounds.height() / 2);
        const QPoint corner[3] = {bounds.topLeft(), bounds.topLeft() + QPoint(size, 0),
                                  bounds.topLeft() + QPoint(0, size)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgb(kSkinRed));
        painter->drawPolygon(corner, 3);
    }
    painter->restore();
}

void CColorListCtrl::paintEvent(QPaintEvent* event)
{
    // The grid lines are drawn after the rows, so they lie over every cell.
    QTreeWidget::paintEvent(event);
    if (!gridLines_ || header()->count() == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(systemColour(ListColour::HighlightText), 0, Qt::DotLine));
    // The header is a widget of its own, so the lines run from the top of the rows.
    const int bottom = viewport()->height() - 1;
    for (int x : GridLineXs(currentColumnWidths(), header()->offset(), viewport()->width()))
        painter.drawLine(x, 0, x, bottom);
}

void CColorListCtrl::RepaintFocusRows()
{
    // The looks of the focus row and the selected rows depend on the focus.
    if (const QModelIndex current = currentIndex(); current.isValid())
        viewport()->update(0, visualRect(current).top(), viewport()->width(), visualRect(current).height());
    // Selected rows are repainted only when the selection stays visible without focus.
    if (showSelectionAlways_)
        for (QTreeWidgetItem* it : selectedItems())
            viewport()->update(0, visualItemRect(it).top(), viewport()->width(), visualItemRect(it).height());
}

void CColorListCtrl::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    RepaintFocusRows();
}

void CColorListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    RepaintFocusRows();
}

void CColorListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // A resize before any row has been drawn needs no repaint here.
    if (drawnOnce_)
        viewport()->update();
}
