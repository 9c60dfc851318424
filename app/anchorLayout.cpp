/*
 * Places widgets by shifting or stretching their recorded rectangles by the difference between the
 * area's size and a reference size. setGeometry starts from the recorded rectangles each time, so
 * clamping does not pile up over repeated resizes. The layout owns its items and deletes them at
 * the end, but not the widgets they wrap.
 */
#include "app/anchorLayout.h"

#include <QWidget>

#include <algorithm>

AnchorLayout::AnchorLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

AnchorLayout::~AnchorLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AnchorLayout::place(QWidget *widget, unsigned follow)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), widget->geometry(), follow});
    invalidate();
}

void AnchorLayout::setReferenceSize(QSize size)
{
    m_reference = size;
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem *item) { m_items.append({item, item->geometry(), Stay}); }

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index).item;
}

int AnchorLayout::count() const { return int(m_items.size()); }

QSize AnchorLayout::sizeHint() const { return m_reference.isValid() ? m_reference : QSize(0, 0); }

QSize AnchorLayout::minimumSize() const { return sizeHint(); }

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // With a reference of 800 by 600 and an area of 1000 by 650, a Widen and MoveDown widget gets
    // 200 wider and sits 50 lower. Without a reference size only the area's offset applies.
    const QSize growth = m_reference.isValid() ? rect.size() - m_reference : QSize(0, 0);
    for (const Placed &placed : m_items) {
        QRect r = placed.reference.translated(rect.topLeft());
        if (placed.follow & MoveRight)
            r.translate(growth.width(), 0);
        if (placed.follow & MoveDown)
            r.translate(0, growth.height());
        // An area smaller than the reference makes growth negative; the clamp stops the size at 0.
        if (placed.follow & Widen)
            r.setWidth(std::max(0, r.width() + growth.width()));
        if (placed.follow & Heighten)
            r.setHeight(std::max(0, r.height() + growth.height()));
        // Set on the widget itself: a layout item would shift it by the
        // style's layout margins, and the reference places are exact.
        if (QWidget *widget = placed.item->widget())
            widget->setGeometry(r);
        else
            placed.item->setGeometry(r);
    }
}
