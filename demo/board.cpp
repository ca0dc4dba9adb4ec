/*
 * Keeps the watched codes with their latest quotes and order books, plus recent notices and
 * counts, and turns them into text for the terminal. Watch appends rows, and that order is the
 * order on screen; Update and SetBook then fill them, with Find matching a record to its row. Draw
 * only reads this state and sends the whole picture in one write. Nothing here takes a lock, so
 * calls from several threads have to be serialised by the caller.
 */
#include "board.h"

#include <cstdio>
#include <cstring>

#include "terminal.h"
#include "veloshell/host_markets.h"

namespace velohost {

const char *MarketName(char market) {
    switch (market) {
    case VS_MARKET_SHANGHAI: return "Shanghai";
    case VS_MARKET_SHENZHEN: return "Shenzhen";
    case VS_MARKET_NEEQ: return "NEEQ";
    case VS_MARKET_SH_HK_CONNECT: return "SH-HK Connect";
    case VS_MARKET_SZ_HK_CONNECT: return "SZ-HK Connect";
    case VS_MARKET_CFFEX: return "CFFEX";
    case VS_MARKET_ZHENGZHOU: return "Zhengzhou";
    case VS_MARKET_DALIAN: return "Dalian";
    case VS_MARKET_SHANGHAI_FUTURES: return "Shanghai Fut";
    case VS_MARKET_SHANGHAI_ENERGY: return "Shanghai Energy";
    default: return "?";
    }
}

// A code that Find already matches is left alone, so a repeated Watch neither adds a row nor
// clears its quote. Appending can move the rows in memory, which makes pointers from an earlier
// Find invalid.
void Board::Watch(char market, const std::string &code) {
    if (Find(market, code)) return;
    Row row;
    row.market = market;
    row.code = code;
    rows_.push_back(row);
}

// Returns the first matching row, or null. A shorter code matches a longer row code only from 6
// characters on: "123456" finds the row "12345678", while "12345" does not, as so short a prefix
// could belong to many codes. The pointer holds until rows_ grows.
Board::Row *Board::Find(char market, const std::string &code) {
    for (Row &row : rows_) {
        if (row.market != market || row.code.size() < code.size()) continue;
        // The records carry the code cut to their field (6 bytes in a raw record).
        if (row.code.compare(0, code.size(), code) == 0 && (row.code.size() == code.size() || code.size() >= 6))
            return &row;
    }
    return nullptr;
}

// A quote for a code nobody watched gets its own row at the end of the board.
void Board::Update(const QuoteView &quote) {
    Row *row = Find(quote.market, quote.code);
    if (!row) {
        Watch(quote.market, quote.code);
        // Find has just failed for the same market and code, so Watch is certain to have appended
        // and the last row is the new one.
        row = &rows_.back();
    }
    // A later quote without a name keeps the name already shown. It has to be picked before the
    // next assignment overwrites the old quote.
    std::string name = row->seen && quote.name.empty() ? row->quote.name : quote.name;
    row->quote = quote;
    row->quote.name = name;
    row->seen = true;
    row->updates++;
}

// The map entry starts at 0 on first use, so a market is listed only once it has had a
// notification.
void Board::CountNotification(char market) { byMarket_[market]++; }

// The book is held apart from the quote, so the next Update does not wipe its levels. Unlike
// Update, a code without a row is ignored.
void Board::SetBook(char market, const std::string &code, const QuoteView &book) {
    if (Row *row = Find(market, code)) {
        row->book = book;
        row->hasBook = true;
    }
}

void Board::Notice(const std::string &text) {
    const double at = ElapsedSeconds();
    for (size_t i = 0; i < notices_.size(); ++i) {
        if (notices_[i].text != text) continue;
        // Seen before: one line with a count, moved to the end with the latest time.
        NoticeLine line = notices_[i];
        // The line is changed as a copy because the erase below destroys the original. Returning
        // early also means that a repeat is not printed again on a pipe.
        line.at = at;
        line.count++;
        notices_.erase(notices_.begin() + static_cast<long>(i));
        notices_.push_back(line);
        return;
    }
    notices_.push_back(NoticeLine{at, text, 1});
    // Repeats move to the end, so the front line is the one not seen for longest. If a dropped
    // text comes back, it starts again at a count of 1.
    if (notices_.size() > 8) notices_.erase(notices_.begin());
    if (!interactive_) Print("%6.1fs %s\n", at, text.c_str());
}

int Board::TotalNotifications() const {
    int total = 0;
    for (const auto &entry : byMarket_) total += entry.second;
    return total;
}

// The steady clock keeps the times right when the system time is changed during the session.
double Board::ElapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Shows one book for Shanghai and one for Shenzhen, each from the first row in watch order that
// has received a book; a market without one adds nothing.
std::string Board::DepthSection() const {
    std::string out;
    char line[256];
    for (char market : {VS_MARKET_SHANGHAI, VS_MARKET_SHENZHEN}) {
        for (const Row &row : rows_) {
            if (row.market != market || !row.hasBook) continue;
            const QuoteView &b = row.book;
            std::snprintf(line, sizeof(line), "order book of %s %s: %d levels received\n", MarketName(market),
                          row.code.c_str(), b.levels);
            out += line;
            std::snprintf(line, sizeof(line), "  %5s %10s %10s   %10s %10s\n", "level", "bid", "size", "ask", "size");
            out += line;
            for (int i = 0; i < b.levels && i < 10; ++i) {
                std::snprintf(line, sizeof(line), "  %5d %10.3f %10.0f   %10.3f %10.0f\n", i + 1, b.bidPrice[i],
                              b.bidVolume[i], b.askPrice[i], b.askVolume[i]);
                out += line;
            }
            break; // the first code of the market
        }
    }
    return out;
}

void Board::Draw() {
    std::string out;
    char line[512];
    // Moves the cursor home and clears the screen, so each picture replaces the last. A pipe gets
    // no control codes.
    if (interactive_) out += "\x1b[H\x1b[2J";
    std::snprintf(line, sizeof(line), "veloshell demo host  %6.1f s  %d quote notifications  %s\n", ElapsedSeconds(),
                  TotalNotifications(), status_.c_str());
    out += line;
    std::snprintf(line, sizeof(line), "%-16s %-8s %-12s %10s %8s %7s %10s %8s %10s %8s %12s %14s %8s %4s\n", "market",
                  "code", "name", "last", "change", "chg%", "bid", "size", "ask", "size", "volume", "amount",
                  "speed", "lvls");
    out += line;
    for (const Row &row : rows_) {
        const QuoteView &q = row.quote;
        std::string name = ToTerminal(q.name);
        // printf pads by bytes, but a Chinese character takes three bytes in UTF-8 and two columns
        // on screen. The padding is therefore counted from the GBK name: four such characters fill
        // 8 columns and get 4 spaces.
        int pad = 12 - DisplayWidth(q.name);
        // A negative width would make printf pad on the other side by the same amount, so a name
        // wider than 12 columns gets no padding.
        if (pad < 0) pad = 0;
        if (!row.seen) {
            std::snprintf(line, sizeof(line), "%-16s %-8s %s\n", MarketName(row.market), row.code.c_str(),
                          "(waiting for the first notification)");
            out += line;
            continue;
        }
        // Without a previous close both figures are 0, which avoids a division by zero. With last
        // 10.5 and previous close 10 they are +0.500 and +5.00%.
        double change = q.prevClose > 0 ? q.last - q.prevClose : 0;
        double percent = q.prevClose > 0 ? change / q.prevClose * 100 : 0;
        char speed[16];
        if (row.hasSpeed) std::snprintf(speed, sizeof(speed), "%.4f", row.speed);
        else std::snprintf(speed, sizeof(speed), "-");
        std::snprintf(line, sizeof(line),
                      "%-16s %-8s %s%*s %10.3f %+8.3f %+6.2f%% %10.3f %8.0f %10.3f %8.0f %12.0f %14.0f %8s %4d\n",
                      MarketName(row.market), row.code.c_str(), name.c_str(), pad, "", q.last, change, percent, q.bid1,
                      q.bidVolume1, q.ask1, q.askVolume1, q.volume, q.amount, speed,
                      row.hasBook ? row.book.levels : q.levels);
        out += line;
    }
    out += "notifications by market:";
    for (const auto &entry : byMarket_) {
        std::snprintf(line, sizeof(line), "  %s %d", MarketName(entry.first), entry.second);
        out += line;
    }
    out += "\n";
    if (depth_) out += DepthSection();
    out += "notices:\n";
    for (const NoticeLine &notice : notices_) {
        std::snprintf(line, sizeof(line), "  %6.1fs %s", notice.at, notice.text.c_str());
        out += line;
        // The count and the line end are added separately, so a text cut to the buffer's 511
        // characters still shows them.
        if (notice.count > 1) {
            std::snprintf(line, sizeof(line), " (%d times)", notice.count);
            out += line;
        }
        out += "\n";
    }
    Out().Write(out);
}

} // namespace velohost
