/*
 * Builds and applies the run's contact filter. AddPositions parses a comma list into ranges and
 * hands each to AddRange, which keeps m_ranges sorted and merged; AddTerm stores folded terms.
 * Accepts checks the position first, by binary search over those ranges. Only when terms exist
 * does it fold the card's name, organisation and e-mail into one string and look for any term in
 * it. PositionsBeyond reports requested positions past the number of contacts actually read.
 */
#include "batch/ContactFilter.h"

#include <algorithm>

namespace batch {

bool ContactFilter::AddPositions(const QString& list, QString* error)
{
    // Ranges gather here and reach m_ranges only after every part has parsed, so a bad part leaves
    // the filter unchanged.
    std::vector<Range> added;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const auto number = [](const QString& text, qsizetype* value) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (ok && !text.trimmed().startsWith(u'+') && !text.trimmed().startsWith(u'-'))
            *value = n;
        return ok;
    };
    const QStringList parts = list.split(u',');
    for (const QString& part : parts) {
        if (part.trimmed().isEmpty())
            return fail(QStringLiteral("'%1' has an empty position (use numbers and ranges like 1,4,7-9)").arg(list));
        // A dash splits a range, so "7-9" gives first 7 and last 9; a part with no dash is a
        // single position whose first equals its last.
        const qsizetype dash = part.indexOf(u'-');
        Range range;
        if (dash < 0) {
            if (!number(part, &range.first))
                return fail(QStringLiteral("'%1' in '%2' is not a position (use numbers and ranges like 1,4,7-9)")
                                .arg(part.trimmed(), list));
            range.last = range.first;
        } else if (!number(part.left(dash), &range.first) || !number(part.mid(dash + 1), &range.last)) {
            return fail(QStringLiteral("'%1' in '%2' is not a range of positions (use numbers and ranges like 1,4,7-9)")
                            .arg(part.trimmed(), list));
        }
        if (range.first < 1)
            return fail(QStringLiteral("'%1' in '%2': positions start at 1").arg(part.trimmed(), list));
        if (range.last < range.first)
            return fail(QStringLiteral("'%1' in '%2' runs backwards (write %3-%4)")
                            .arg(part.trimmed(), list, QString::number(range.last), QString::number(range.first)));
        added.push_back(range);
    }
    for (const Range& range : added)
        AddRange(range.first, range.last);
    return true;
}

void ContactFilter::AddRange(qsizetype first, qsizetype last)
{
    m_ranges.push_back({first, last});
    // Sorting and merging after every addition keeps the invariant the lookup relies on. Adjacent
    // ranges join too, since range.first <= last + 1: 1-3 and 4-6 become 1-6, and 2-9 with 4-5
    // stays 2-9.
    std::sort(m_ranges.begin(), m_ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const Range& range : m_ranges) {
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    m_ranges = std::move(merged);
}

bool ContactFilter::AddTerm(const QString& text, QString* error)
{
    const QString folded = Fold(text).trimmed();
    if (folded.isEmpty()) {
        if (error)
            *error = QStringLiteral("--match needs a text to look for, not '%1'").arg(text);
        return false;
    }
    m_terms.append(folded);
    return true;
}

bool ContactFilter::AcceptsPosition(qsizetype runPosition) const
{
    if (m_ranges.empty())
        return true;
    // The last range starting at or before the position.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), runPosition,
                               [](qsizetype p, const Range& r) { return p < r.first; });
    // upper_bound finds the first range starting after the position. With ranges 1-3 and 7-9,
    // position 5 lands before 7-9, so 1-3 is checked, and 5 > 3 rejects it.
    return it != m_ranges.begin() && runPosition <= std::prev(it)->last;
}

bool ContactFilter::AcceptsText(const CardFields& fields) const
{
    if (m_terms.isEmpty())
        return true;
    // One string, the fields kept apart so that no term spans two of them.
    constexpr QChar kApart(0x1F);
    const QString text = Fold(fields.name + kApart + fields.organisation.join(kApart) + kApart + fields.email);
    // Terms were folded when added, so both sides are compared in the same form.
    return std::any_of(m_terms.begin(), m_terms.end(), [&](const QString& term) { return text.contains(term); });
}

bool ContactFilter::Accepts(qsizetype runPosition, const contacts::Contact& contact) const
{
    if (!AcceptsPosition(runPosition))
        return false;
    // Working out the card's text fields is skipped when no terms are set, since the position
    // alone decides then.
    return m_terms.isEmpty() || AcceptsText(CardTextFieldsOf(contact));
}

bool ContactFilter::Accepts(qsizetype runPosition, const CardFields& fields) const
{
    return AcceptsPosition(runPosition) && AcceptsText(fields);
}

QString ContactFilter::PositionsBeyond(qsizetype contacts) const
{
    QStringList beyond;
    for (const Range& range : m_ranges) {
        if (range.last <= contacts)
            continue;
        // Only the part of a range past the count is reported: with 10 contacts, 8-12 gives
        // "11-12" and 11-11 gives "11".
        const qsizetype first = std::max(range.first, contacts + 1);
        beyond.append(first == range.last ? QString::number(first)
                                          : QString::number(first) + u'-' + QString::number(range.last));
    }
    return beyond.join(QStringLiteral(", "));
}

QString ContactFilter::Fold(const QString& text)
{
    // Plain ASCII, the common case, has nothing to decompose.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    // For ASCII, lowering and case folding agree, so toLower is enough.
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // NFKD splits "Å" into "A" plus a combining ring; dropping the mark leaves "A", which then
        // folds to "a".
        if (c.isMark())
            continue;
        kept.append(c);
    }
    // Qt folds case one character to one: the sharp s, whose full folding
    // is "ss", is folded here.
    QString folded = kept.toCaseFolded();
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    return folded;
}

}  // namespace batch
