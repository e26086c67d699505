#pragma once

#include "gradient/DrawingSurface.h"

#include <QSize>

#include <functional>
#include <optional>
#include <vector>

// A drawing surface for tests: records every line with its colour and can
// be told to fail.
class RecordingSurface final : public gradient::DrawingSurface {
public:
    struct Line {
        gradient::PointL from;
        gradient::PointL to;
        qint32 colour;
        friend bool operator==(const Line&, const Line&) = default;
    };

    explicit RecordingSurface(std::optional<QSize> size = QSize()) : size(size) {}

    std::optional<QSize> ClientSize() override
    {
        if (failClientSize)
            failClientSize();
        return size;
    }
    void MoveTo(const gradient::PointL& to) override { m_position = to; }
    void LineTo(const gradient::PointL& to, qint32 colour) override
    {
        ++lineAttempts;
        if (failLineTo)
            failLineTo(int(lines.size()));
        lines.push_back({m_position, to, colour});
        m_position = to;
    }
    void Lock() override { ++locks; }
    void Unlock() noexcept override { ++unlocks; }

    std::optional<QSize> size;
    std::vector<Line> lines;
    int lineAttempts = 0;
    int locks = 0;
    int unlocks = 0;
    // Called before a line is recorded with the number of lines so far; may throw.
    std::function<void(int)> failLineTo;
    std::function<void()> failClientSize;

private:
    gradient::PointL m_position;
};

inline qint32 Grey(int level)
{
    return level + level * 256 + level * 65536;
}

inline qint32 Rgb(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}
