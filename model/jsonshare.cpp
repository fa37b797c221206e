#include "jsonshare.h"

#include <cstring>
#include <type_traits>

namespace jsonshare {

namespace {

// Qt keeps a JSON object or array as one pointer to its shared data, a layout
// that its binary compatibility promise fixes for Qt 6, but offers no way to
// ask whether two of them share it. The pointer is read here.
template <typename Container>
const void *dataOf(const Container &c)
{
    static_assert(sizeof(Container) == sizeof(void *) && std::is_standard_layout_v<Container>,
                  "a JSON container is one shared data pointer");
    const void *d = nullptr;
    std::memcpy(&d, static_cast<const void *>(&c), sizeof d);
    return d;
}

// Elements of arrays (tasks, steps) are small objects: compared whole once
// they do not share their data, as Qt compares them.
bool equalElement(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isArray() && b.isArray())
        return equal(a.toArray(), b.toArray());
    return same(a, b) || a == b;
}

} // namespace

bool sameData(const QJsonObject &a, const QJsonObject &b)
{
    return dataOf(a) == dataOf(b);
}

bool sameData(const QJsonArray &a, const QJsonArray &b)
{
    return dataOf(a) == dataOf(b);
}

bool same(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() || b.isObject())
        return a.isObject() && b.isObject() && sameData(a.toObject(), b.toObject());
    if (a.isArray() || b.isArray())
        return a.isArray() && b.isArray() && sameData(a.toArray(), b.toArray());
    return a == b;
}

bool equal(const QJsonObject &a, const QJsonObject &b)
{
    if (sameData(a, b))
        return true;
    if (a.size() != b.size())
        return false;
    // Qt keeps an object's keys sorted, so equal objects list them alike.
    for (auto i = a.constBegin(), j = b.constBegin(); i != a.constEnd(); ++i, ++j) {
        if (i.key() != j.key() || !equal(i.value(), j.value()))
            return false;
    }
    return true;
}

bool equal(const QJsonArray &a, const QJsonArray &b)
{
    if (sameData(a, b))
        return true;
    const qsizetype size = a.size();
    if (size != b.size())
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        if (!equalElement(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool equal(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isObject() && b.isObject())
        return equal(a.toObject(), b.toObject());
    if (a.isArray() && b.isArray())
        return equal(a.toArray(), b.toArray());
    return a == b;
}

} // namespace jsonshare
