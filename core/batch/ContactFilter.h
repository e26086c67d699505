#pragma once

#include "batch/CardFields.h"
#include "contacts/Contact.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace batch {

// Which contacts of a run are made into cards: those at chosen positions,
// those whose card text holds a chosen term, or (both given) those that
// satisfy both. An empty filter accepts every contact.
//
// Positions are 1-based and count every contact the run reads, across its
// files in order, whether it is accepted or not. A term matches the card's
// name line, organisation or e-mail address (CardTextFieldsOf, so it matches
// what the card shows) as a substring, ignoring case and accents; any of
// several terms is enough.
class ContactFilter {
public:
    struct Range {
        qsizetype first = 0;  // 1-based, first <= last
        qsizetype last = 0;
    };

    // Adds the positions of `list`: numbers and ranges separated by commas
    // ("1,4,7-9"), spaces around them allowed. False, with `error` saying
    // which part is wrong and leaving the filter as it was, for an empty
    // part ("1,,3"), a part that is no number ("a-b"), a range that runs
    // backwards ("5-2") or a position below 1 ("0").
    bool AddPositions(const QString& list, QString* error);
    void AddRange(qsizetype first, qsizetype last);
    // Adds a term; false, with `error`, for a term that is blank.
    bool AddTerm(const QString& text, QString* error);

    bool IsEmpty() const { return m_ranges.empty() && m_terms.isEmpty(); }
    bool HasPositions() const { return !m_ranges.empty(); }
    bool HasTerms() const { return !m_terms.isEmpty(); }
    // The positions asked for, sorted, overlapping ranges merged.
    const std::vector<Range>& Positions() const { return m_ranges; }

    bool Accepts(qsizetype runPosition, const contacts::Contact& contact) const;
    // The same, given the card's fields already worked out.
    bool Accepts(qsizetype runPosition, const CardFields& fields) const;

    // The positions asked for above `contacts` ("12, 15-20"); empty when
    // every one exists.
    QString PositionsBeyond(qsizetype contacts) const;

    // `text` as terms are compared: decomposed (NFKD), combining marks
    // dropped, case-folded. "Ångström" and "ANGSTROM" fold alike.
    static QString Fold(const QString& text);

private:
    bool AcceptsPosition(qsizetype runPosition) const;
    bool AcceptsText(const CardFields& fields) const;

    std::vector<Range> m_ranges;  // sorted by first, not overlapping
    QStringList m_terms;          // folded
};

}  // namespace batch
