#include "Views/Detail/GroupFoldAnimation.h"

#include "Styling/ExpandSpring.h"
#include "Views/Detail/LibraryDetailDelegate.h"
#include "Views/Detail/LibraryDetailList.h"
#include "Views/Detail/LibraryDetailModel.h"

#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace mivo {

GroupFoldAnimation::GroupFoldAnimation(LibraryDetailList& list, LibraryDetailModel& model)
    : QObject(&list)
    , m_list(list)
    , m_model(model)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(ExpandSpring::kDurationMs);
    m_animation->setEasingCurve(ExpandSpring::curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { move(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, &m_model, &LibraryDetailModel::endFold);
    m_model.setFoldPolicy([this](qsizetype group) { return span(group); });
    connect(&m_model, &LibraryDetailModel::foldStarted, this, &GroupFoldAnimation::start);
    connect(&m_model, &LibraryDetailModel::foldEnded, m_animation, &QVariantAnimation::stop);
}

bool GroupFoldAnimation::isFolding() const
{
    return m_model.foldingGroup() != nullptr;
}

std::optional<qreal> GroupFoldAnimation::span(qsizetype groupIndex) const
{
    // A header off screen folds nothing the user could watch.
    if (m_list.reduceMotion() || !m_list.isVisible())
        return std::nullopt;
    const QRect header = m_list.visualRect(m_model.index(m_model.headerRow(groupIndex)));
    if (!header.isValid() || !header.intersects(m_list.viewport()->rect()))
        return std::nullopt;
    // The rows below the viewport need not move: the fold is at most as tall
    // as the viewport, so a table of 10,000 rows folds like one of 20.
    return std::min(LibraryDetailDelegate::tableSectionHeight(*m_model.groups()[groupIndex]),
        qreal(m_list.viewport()->height()));
}

void GroupFoldAnimation::start(bool collapsing)
{
    if (!m_model.foldingGroup())
        return;
    if (m_animation->state() != QAbstractAnimation::Running) {
        // The model has laid the fold row out at its full height already.
        m_fullHeight = m_model.foldSpan();
        m_openness = collapsing ? 1 : 0;
    }
    m_animation->stop();
    m_animation->setStartValue(m_openness);
    m_animation->setEndValue(collapsing ? 0.0 : 1.0);
    move(m_openness);
    m_animation->start();
}

void GroupFoldAnimation::move(qreal openness)
{
    m_openness = openness;
    if (!m_model.foldingGroup())
        return;
    // The spring overshoots a little; the table never opens beyond its height.
    // Whole pixels, as the rows below move: the fold's card is drawn from kept
    // pictures that land on whole pixels only.
    const qreal shown = m_model.foldHeight();
    m_model.setFoldHeight(std::round(std::clamp<qreal>(openness, 0, 1) * m_fullHeight));
    // The spring's last moves are under a pixel: nothing to repaint.
    if (m_model.foldHeight() == shown)
        return;
    // The layout stays as it is: one repaint of the fold and what follows it
    // moves them; the rows above stay as they are.
    QWidget* viewport = m_list.viewport();
    const int top
        = std::clamp(m_list.visualRect(m_model.index(m_model.foldRow())).top(), 0, viewport->height());
    viewport->update(QRect(0, top, viewport->width(), viewport->height() - top));
}

int GroupFoldAnimation::shift() const
{
    if (!m_model.foldingGroup())
        return 0;
    return int(std::lround(m_model.foldSpan() - m_model.foldHeight()));
}

} // namespace mivo
