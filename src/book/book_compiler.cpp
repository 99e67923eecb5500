// The book compiler: reads opening lines as text, checks every move on the engine's own
// board, merges the lines into one tree and writes it in the Rebel book format, together
// with the key tables under which the initial position has the reader's fixed keys.
//
// The tree is written depth first, one record per move: the children of a node follow
// it, in the order their moves first appear in the text. Before writing, two properties
// the reader relies on are checked: no line comes back to a piece placement it had
// already (the reader takes the first match on a line), and no position, by placement
// and side to move, offers more moves than the reader keeps as candidates.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include "book/book.h"

namespace {

// Legal moves of the current position, generated at ply 0, that pass `match`.
template <class Match>
std::vector<int> legal_matches(Match match)
{
    std::vector<int> found;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const Move m = gen_dat[i].m;
        if (match(m) && is_legal(m)) found.push_back(i);
    }
    return found;
}

int one_match(const std::vector<int>& found, std::string& error)
{
    if (found.empty()) {
        error = "illegal move";
        return -1;
    }
    if (found.size() > 1) {
        error = "ambiguous move";
        return -1;
    }
    return found[0];
}

// The piece of a SAN piece letter; a pawn has none.
int san_piece(char c)
{
    const int p = piece_of_letter(c);
    return p > PAWN ? p : -1;
}

// Standard algebraic notation: [piece][file][rank][x]square[[=]promotion]. A capture
// written without its 'x' is still taken.
int resolve_san(const std::string& s, std::string& error)
{
    size_t end = s.size();
    int promote = 0;
    if (end > 0 && san_piece(s[end - 1]) >= KNIGHT && san_piece(s[end - 1]) <= QUEEN) {
        promote = san_piece(s[--end]);
        if (end > 0 && s[end - 1] == '=') --end;
    }
    const int to = end < 2 ? -1 : square_of(s[end - 2], s[end - 1]);
    if (to < 0) {
        error = "not a move";
        return -1;
    }
    end -= 2;
    bool capture = false;
    if (end > 0 && s[end - 1] == 'x') {
        capture = true;
        --end;
    }
    size_t at = 0;
    int moving = PAWN;
    if (at < end && san_piece(s[at]) >= 0) moving = san_piece(s[at++]);
    int from_col = -1, from_row = -1;
    if (at < end && s[at] >= 'a' && s[at] <= 'h') from_col = s[at++] - 'a';
    if (at < end && s[at] >= '1' && s[at] <= '8') from_row = '8' - s[at++];
    if (at != end) {
        error = "not a move";
        return -1;
    }
    return one_match(legal_matches([&](Move m) {
                         return m.b.to == to && piece[(int)m.b.from] == moving &&
                                (from_col < 0 || COL(m.b.from) == from_col) &&
                                (from_row < 0 || ROW(m.b.from) == from_row) &&
                                (!capture || (m.b.bits & MF_CAPTURE)) &&
                                (promote == 0 || ((m.b.bits & MF_PROMOTE) && m.b.promote == promote)) &&
                                (promote != 0 || !(m.b.bits & MF_PROMOTE));
                     }),
                     error);
}

// Key of the piece placement alone, with the side to move in bit 0 when asked.
uint64_t placement_key(int with_side)
{
    uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (color[sq] != EMPTY) key ^= piece_key(sq, color[sq], piece[sq]);
    return (key & ~uint64_t(1)) | uint64_t(with_side);
}

// A book square counts a1 = 0 .. h8 = 63.
unsigned char book_square(int sq) { return static_cast<unsigned char>((7 - ROW(sq)) * 8 + COL(sq)); }

struct Node {
    int from, to;
    bool playable;
    uint64_t before;  // placement and side to move of the position the move is made in
    int source_line;  // first text line that holds this move here
    std::vector<int> children;
};

struct Tree {
    std::vector<Node> nodes{Node{0, 0, false, 0, 0, {}}};  // node 0 is the initial position

    void write(int n, std::vector<unsigned char>& image, int& records) const
    {
        const std::vector<int>& kids = nodes[n].children;
        for (size_t i = 0; i < kids.size(); ++i) {
            const Node& c = nodes[kids[i]];
            unsigned char b0 = book_square(c.from), b1 = book_square(c.to);
            if (i + 1 == kids.size()) b0 |= 0x40;
            if (c.children.empty()) b0 |= 0x80;
            if (c.playable) b1 |= 0x40;
            image.push_back(b0);
            image.push_back(b1);
            ++records;
            write(kids[i], image, records);
        }
    }
};

bool skip_token(const std::string& t)
{
    return t == "*" || t == "1-0" || t == "0-1" || t == "1/2-1/2";
}

}  // namespace

int book_resolve_move(const char* text, std::string& error)
{
    std::string s(text);
    while (!s.empty() && strchr("+#!?", s.back())) s.pop_back();
    if (s == "O-O" || s == "0-0" || s == "O-O-O" || s == "0-0-0") {
        const int col = s.size() == 3 ? 6 : 2;
        return one_match(legal_matches([&](Move m) { return (m.b.bits & MF_CASTLE) && COL(m.b.to) == col; }),
                         error);
    }
    const int i = s.size() >= 4 ? parse_move(s.c_str()) : -2;
    if (i == -2) return resolve_san(s, error);
    if (i == -1 || !makemove(gen_dat[i].m)) {
        error = "illegal move";
        return -1;
    }
    takeback();
    return i;
}

bool book_parse_line(const std::string& text, std::vector<BookMove>& moves, std::string& error)
{
    moves.clear();
    init_board();
    ComputeHashCode();
    gen();
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (w[0] == '#' || w[0] == ';') break;
        // Move numbers: "12." and "12..." alone or stuck to the move.
        size_t digits = 0;
        while (digits < w.size() && isdigit(static_cast<unsigned char>(w[digits]))) ++digits;
        if (digits > 0 && digits < w.size() && w[digits] == '.') {
            while (digits < w.size() && w[digits] == '.') ++digits;
            w.erase(0, digits);
            if (w.empty()) continue;
        }
        if (skip_token(w)) continue;
        const bool playable = w.back() != '?';
        const int i = book_resolve_move(w.c_str(), error);
        if (i < 0) {
            error = "'" + w + "': " + error;
            return false;
        }
        const Move m = gen_dat[i].m;
        if (m.b.bits & MF_PROMOTE) {
            error = "'" + w + "': a promotion cannot be stored in the book";
            return false;
        }
        if (moves.size() == static_cast<size_t>(rebel::MAX_LINE)) {
            error = "line longer than " + std::to_string(rebel::MAX_LINE) + " moves";
            return false;
        }
        moves.push_back(BookMove{m.b.from, m.b.to, playable});
        makemove(m);
        ply = 0;
        gen();
    }
    return true;
}

bool book_compile(const std::string& source, std::vector<unsigned char>& image, BookStats& stats,
                  std::string& error)
{
    stats = BookStats{0, 0, 0};
    image.clear();
    Tree tree;
    std::istringstream text(source);
    std::string line;
    std::vector<BookMove> moves;
    for (int number = 1; std::getline(text, line); ++number) {
        std::string why;
        if (!book_parse_line(line, moves, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (moves.empty()) continue;
        ++stats.lines;

        // Replay to learn the position before each move, and refuse a line that comes
        // back to a placement it had already.
        init_board();
        ComputeHashCode();
        std::vector<uint64_t> seen{placement_key(0)};
        int n = 0;
        for (size_t k = 0; k < moves.size(); ++k) {
            const uint64_t before = placement_key(side);
            ply = 0;
            gen();
            Move m{};
            for (int i = first_move[0]; i < first_move[1]; ++i)
                if (gen_dat[i].m.b.from == moves[k].from && gen_dat[i].m.b.to == moves[k].to) m = gen_dat[i].m;
            makemove(m);
            const uint64_t after = placement_key(0);
            if (std::find(seen.begin(), seen.end(), after) != seen.end()) {
                error = "line " + std::to_string(number) + ": move " + std::to_string(k + 1) +
                        " comes back to an earlier position of the line";
                return false;
            }
            seen.push_back(after);

            int child = -1;
            for (int c : tree.nodes[n].children)
                if (tree.nodes[c].from == moves[k].from && tree.nodes[c].to == moves[k].to) child = c;
            if (child < 0) {
                child = static_cast<int>(tree.nodes.size());
                tree.nodes.push_back(Node{moves[k].from, moves[k].to, moves[k].playable, before, number, {}});
                tree.nodes[n].children.push_back(child);
            } else if (!moves[k].playable) {
                tree.nodes[child].playable = false;
            }
            n = child;
        }
    }
    ply = 0;

    // The moves each position offers, whichever way it was reached.
    std::map<uint64_t, std::vector<std::pair<int, int>>> offered;
    for (size_t i = 1; i < tree.nodes.size(); ++i) {
        const Node& node = tree.nodes[i];
        if (!node.playable) continue;
        auto& list = offered[node.before];
        const std::pair<int, int> mv{node.from, node.to};
        if (std::find(list.begin(), list.end(), mv) != list.end()) continue;
        list.push_back(mv);
        if (list.size() > static_cast<size_t>(rebel::MAX_CANDIDATES)) {
            error = "line " + std::to_string(node.source_line) + ": its position offers more than " +
                    std::to_string(rebel::MAX_CANDIDATES) + " moves";
            return false;
        }
    }

    for (size_t i = 1; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].children.empty()) ++stats.leaves;
    tree.write(0, image, stats.records);
    image.push_back(0xFF);
    image.push_back(0xFF);
    return true;
}

void book_make_keys(uint32_t* random1, uint32_t* random2)
{
    // splitmix64: the same tables on every host.
    uint64_t state = 0x6F7672612D626F6BULL;
    auto draw = [&state]() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    };
    for (int i = 0; i < rebel::BOOK_KEYS; ++i) random1[i] = draw();
    for (int i = 0; i < rebel::BOOK_KEYS; ++i) random2[i] = draw();

    // Fix the light king's entry on e1 so that the initial position keys come out right.
    rebel::BOEK_BEGIN();
    uint32_t k1 = 0, k2 = 0;
    for (int i = 1; i <= 78; ++i) {
        const int code = rebel::_BORD[i];
        if (code <= 1) continue;
        k1 ^= random1[code * 80 + i];
        k2 ^= random2[code * 80 + i];
    }
    const int e1_king = 7 * 80 + 41;
    random1[e1_king] ^= k1 ^ rebel::HK1_BEGIN;
    random2[e1_king] ^= k2 ^ rebel::HK2_BEGIN;
}
