#pragma once

#include <QObject>
#include <optional>

class QVariantAnimation;

namespace mivo {

class LibraryDetailList;
class LibraryDetailModel;

// A group of the detail list folding open or shut: one animation, eased by the
// expand spring, moves the height of the group's fold row from shut to open or
// back, and repaints the fold and what follows it. The list keeps its layout
// meanwhile; it draws (and hits) what follows the fold moved up by shift().
// A fold the user could not watch (under reduce motion, off screen, or of a
// hidden list) happens at once.
class GroupFoldAnimation : public QObject {
    Q_OBJECT

public:
    GroupFoldAnimation(LibraryDetailList& list, LibraryDetailModel& model);

    bool isFolding() const;
    // What the fold row lacks now of the height it keeps in the layout.
    int shift() const;

private:
    // The height the fold of that group moves over, or none for a fold at once.
    std::optional<qreal> span(qsizetype groupIndex) const;
    void start(bool collapsing);
    void move(qreal openness);

    LibraryDetailList& m_list;
    LibraryDetailModel& m_model;
    // How open the folding group's table is (0 shut, 1 open), spring-eased.
    QVariantAnimation* m_animation;
    qreal m_openness = 0;
    // The table's height at full openness: its own, or the viewport's when taller.
    qreal m_fullHeight = 0;
};

} // namespace mivo
