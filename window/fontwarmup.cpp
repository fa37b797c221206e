/*
 * Loads the font database by listing its families and discarding the result.
 */
#include "fontwarmup.h"

#include <QFontDatabase>
#include <QThread>

FontWarmUp::FontWarmUp()
    : m_thread(QThread::create([] { QFontDatabase::families(); }))
{
    m_thread->start();
}

FontWarmUp::~FontWarmUp()
{
    m_thread->wait();
}
