#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Gives the heap's free pages back once the document has stopped changing for
// a while: a burst of edits leaves behind the copies of the document made for
// the store and the pages, which the allocator would otherwise keep.
class BurstMemory : public QObject
{
    Q_OBJECT
public:
    using Give = std::function<void()>;   // hands the free pages back

    explicit BurstMemory(Give give, QObject *parent = nullptr);

    // The document changed: the pages go back once it has been quiet for kQuietMs.
    void noteChange();

    static constexpr int kQuietMs = 5000;

private:
    const Give m_give;
    QTimer m_quiet;
};
