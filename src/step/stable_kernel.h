// The stable pile's row firing on 16-bit (or 32-bit) cells: one row fired floor(v / threshold)
// times at once (or unfired), in loops of 16 cells that the compiler vectorises.
#pragma once

#include "board/board.h"
#include "step/kernel.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// Cells stay within [-L, L] before every row firing, which keeps every value it writes within
// the cell's type: a cell of threshold t >= 1 fires at most L / t <= L times, so a row cell
// ends below 4 + 3 * L, a cell of the rows beside it below 2 * L, and an unfired one above
// -3 * L - 4 (32767 > 3 * 8192 + 4). A firing that writes past L is told (fora), and the
// sweep leaves 16 bits before firing again. In 32 bits L is never passed: the pile's
// positive cells sum to at most 2^29, and what its cells lack to 3 as well.
inline constexpr std::int32_t LIMITE16 = 8192;
inline constexpr std::int32_t LIMITE32 = 1 << 29;
template <class T> inline constexpr std::int32_t LIMITE = sizeof(T) == 2 ? LIMITE16 : LIMITE32;
// Cells of padding before column 0 and after the last of a 16-bit row: loops read whole blocks.
inline constexpr std::int32_t MARGEM16 = 16;
inline constexpr std::int32_t BLOCO16 = 16;

// One row firing: the row's cells and those beside it, all padded by MARGEM16 zeros.
template <class T> struct Linha16 {
    T *v;     // the row
    T *cima;  // the row above, or nullptr (none, or the open border's edge)
    T *baixo; // the row below, or nullptr
    T *k;     // firings of the row: zero before and after, padding included
    T *du;    // firings since the counts were last brought up to date
    T *resto; // unfirings: how many more each cell may undo (capped), else nullptr
    T *tocou; // closed border, firings: 1 where a cell has fired, else nullptr
    std::int32_t n;
    std::int32_t d;      // threshold of the inner columns
    std::int32_t l0, l1; // thresholds of columns 0 and n - 1
};

// What a row firing did: the columns that fired, how often in all, cells fired the first time,
// the most any cell fired, and whether a value written left [-L, L].
struct Feito16 {
    Trecho t;
    std::int64_t disparos;
    std::int64_t novas;
    std::int32_t maior;
    bool fora;
};

// Fires (sinal > 0) or unfires the cells of row l, those of span s among them, with the loops
// compiled plain or for AVX2.
Feito16 dispare16_simples(const Linha16<std::int16_t> &l, Trecho s, std::int32_t sinal);
Feito16 dispare32_simples(const Linha16<std::int32_t> &l, Trecho s, std::int32_t sinal);
#ifdef AREIA_X86
Feito16 dispare16_avx2(const Linha16<std::int16_t> &l, Trecho s, std::int32_t sinal);
Feito16 dispare32_avx2(const Linha16<std::int32_t> &l, Trecho s, std::int32_t sinal);
#endif

namespace estavel16 {

// Firings of a cell holding x, threshold D (a constant: shifts or a multiplication).
template <class T, std::int32_t D> SEMPRE_EM_LINHA T disparos(T x)
{
    using S = std::make_unsigned_t<T>;
    const auto p = static_cast<S>(std::max<T>(x, 0));
    return static_cast<T>(p / S{D});
}

// Unfirings of a cell holding x with r left: back to 0 .. D - 1 from below 0, at most r.
template <class T, std::int32_t D> SEMPRE_EM_LINHA T retornos(T x, T r)
{
    using S = std::make_unsigned_t<T>;
    const auto falta =
        static_cast<S>(static_cast<S>(std::max<T>(static_cast<T>(-x), 0)) + S{D - 1});
    return std::min(r, static_cast<T>(falta / S{D}));
}

// The firings of blocks [b0, b1) of the row, 16 cells a block, by the inner threshold D.
template <class T, std::int32_t D>
SEMPRE_EM_LINHA void calcule16(const Linha16<T> &l, std::int32_t b0, std::int32_t b1, bool desfaz)
{
    const T *__restrict v = l.v;
    T *__restrict k = l.k;
    if (!desfaz) {
        for (std::int32_t j = b0 * BLOCO16; j < b1 * BLOCO16; j++)
            k[j] = disparos<T, D>(v[j]);
        return;
    }
    const T *__restrict r = l.resto;
    for (std::int32_t j = b0 * BLOCO16; j < b1 * BLOCO16; j++)
        k[j] = retornos<T, D>(v[j], r[j]);
}

// The end columns' thresholds differ on the closed border (and a lone column has both).
template <class T>
SEMPRE_EM_LINHA T ponta16(const Linha16<T> &l, std::int32_t j, std::int32_t t, bool desfaz)
{
    const std::int32_t x = l.v[j];
    if (!desfaz)
        return static_cast<T>(x >= t ? x / t : 0);
    const std::int32_t falta = std::max(-x, 0);
    return std::min(l.resto[j], static_cast<T>((falta + t - 1) / t));
}

template <class T>
SEMPRE_EM_LINHA void pontas16(const Linha16<T> &l, std::int32_t b0, std::int32_t b1, bool desfaz)
{
    if (l.l0 != l.d && b0 == 0)
        l.k[0] = ponta16(l, 0, l.l0, desfaz);
    const std::int32_t u = l.n - 1;
    if (l.l1 != l.d && u > 0 && u >= b0 * BLOCO16 && u < b1 * BLOCO16)
        l.k[u] = ponta16(l, u, l.l1, desfaz);
}

// The first and last blocks of [b0, b1) holding a firing; {b1, b1} when none.
template <class T> SEMPRE_EM_LINHA bool bloco_vazio(const T *k, std::int32_t b)
{
    T ou = 0;
    for (std::int32_t q = 0; q < BLOCO16; q++)
        ou = static_cast<T>(ou | k[b * BLOCO16 + q]);
    return ou == 0;
}

template <class T>
SEMPRE_EM_LINHA Trecho blocos_com_disparos(const T *k, std::int32_t b0, std::int32_t b1)
{
    while (b0 < b1 && bloco_vazio(k, b0))
        b0++;
    while (b1 > b0 && bloco_vazio(k, b1 - 1))
        b1--;
    return {b0, b1};
}

// The columns of blocks [b.ini, b.fim) holding a firing (some do).
template <class T> SEMPRE_EM_LINHA Trecho colunas_com_disparos(const T *k, Trecho b)
{
    std::int32_t a = b.ini * BLOCO16;
    std::int32_t z = b.fim * BLOCO16;
    while (k[a] == 0)
        a++;
    while (k[z - 1] == 0)
        z--;
    return {a, z};
}

// Row cells of [a, z): their own firings out, their neighbours' in; the most (firings) or
// least (unfirings) value written.
template <class T, std::int32_t D>
SEMPRE_EM_LINHA T aplique16(const Linha16<T> &l, std::int32_t a, std::int32_t z, bool desfaz)
{
    T *__restrict v = l.v;
    const T *__restrict k = l.k;
    T ext = desfaz ? T{0} : T{-1};
    if (!desfaz) {
        for (std::int32_t j = a; j < z; j++) {
            const auto x = static_cast<T>(v[j] - D * k[j] + k[j - 1] + k[j + 1]);
            v[j] = x;
            ext = std::max(ext, x);
        }
        return ext;
    }
    for (std::int32_t j = a; j < z; j++) {
        const auto x = static_cast<T>(v[j] + D * k[j] - k[j - 1] - k[j + 1]);
        v[j] = x;
        ext = std::min(ext, x);
    }
    return ext;
}

// A row beside: k[j] in (firings) or out (unfirings) at each column of [a, z).
template <class T>
SEMPRE_EM_LINHA T entregue16(T *__restrict w, const T *__restrict k, std::int32_t a, std::int32_t z,
                             bool desfaz)
{
    T ext = desfaz ? T{0} : T{-1};
    if (!desfaz) {
        for (std::int32_t j = a; j < z; j++) {
            const auto x = static_cast<T>(w[j] + k[j]);
            w[j] = x;
            ext = std::max(ext, x);
        }
        return ext;
    }
    for (std::int32_t j = a; j < z; j++) {
        const auto x = static_cast<T>(w[j] - k[j]);
        w[j] = x;
        ext = std::min(ext, x);
    }
    return ext;
}

// The counts since the last update, the marks of cells fired, the firings' sum and most, and
// k cleared, over [a, z).
template <class T>
SEMPRE_EM_LINHA void conte16(const Linha16<T> &l, std::int32_t a, std::int32_t z, bool desfaz,
                             Feito16 &f)
{
    T *__restrict k = l.k;
    T *__restrict du = l.du;
    T maior = 0;
    // 16 bits: a row of at most 2^17 cells of at most LIMITE16 each
    std::conditional_t<sizeof(T) == 2, std::int32_t, std::int64_t> soma = 0;
    for (std::int32_t j = a; j < z; j++) {
        du[j] = static_cast<T>(desfaz ? du[j] - k[j] : du[j] + k[j]);
        maior = std::max(maior, k[j]);
        soma += k[j];
    }
    if (desfaz) {
        T *__restrict r = l.resto;
        for (std::int32_t j = a; j < z; j++)
            r[j] = static_cast<T>(r[j] - k[j]);
    } else if (l.tocou != nullptr) {
        T *__restrict t = l.tocou;
        std::int32_t novas = 0;
        for (std::int32_t j = a; j < z; j++) {
            const auto disparou = static_cast<T>(k[j] != 0);
            novas += disparou & (t[j] ^ 1);
            t[j] = static_cast<T>(t[j] | disparou);
        }
        f.novas = novas;
    }
    for (std::int32_t j = a; j < z; j++)
        k[j] = 0;
    f.maior = maior;
    f.disparos = soma;
}

template <class T> SEMPRE_EM_LINHA bool fora16(T ext, bool desfaz)
{
    return desfaz ? ext < -LIMITE<T> : ext > LIMITE<T>;
}

// The end columns were given D's firings and take their own thresholds' instead; whether one
// of them is now past the limit.
template <class T>
SEMPRE_EM_LINHA bool corrija_pontas16(const Linha16<T> &l, std::int32_t a, std::int32_t z,
                                      bool desfaz)
{
    const std::int32_t s = desfaz ? -1 : 1;
    bool fora = false;
    if (l.l0 != l.d && a == 0 && l.k[0] != 0) {
        l.v[0] = static_cast<T>(l.v[0] + static_cast<T>(s * (l.d - l.l0)) * l.k[0]);
        fora = fora16(l.v[0], desfaz);
    }
    const std::int32_t u = l.n - 1;
    if (l.l1 != l.d && u > 0 && u < z && l.k[u] != 0) {
        l.v[u] = static_cast<T>(l.v[u] + static_cast<T>(s * (l.d - l.l1)) * l.k[u]);
        fora = fora16(l.v[u], desfaz) || fora;
    }
    return fora;
}

// The whole row firing, s the dirty columns.
template <class T, std::int32_t D>
SEMPRE_EM_LINHA Feito16 dispare16_por(const Linha16<T> &l, Trecho s, bool desfaz)
{
    Feito16 f{{l.n, 0}, 0, 0, 0, false};
    const std::int32_t b0 = s.ini / BLOCO16;
    const std::int32_t b1 = (std::min(s.fim, l.n) + BLOCO16 - 1) / BLOCO16;
    calcule16<T, D>(l, b0, b1, desfaz);
    pontas16(l, b0, b1, desfaz);
    const Trecho b = blocos_com_disparos(l.k, b0, b1);
    if (vazio(b))
        return f;
    f.t = colunas_com_disparos(l.k, b);
    const std::int32_t a = std::max(f.t.ini - 1, 0);
    const std::int32_t z = std::min(f.t.fim + 1, l.n);
    bool fora = fora16(aplique16<T, D>(l, a, z, desfaz), desfaz);
    fora = corrija_pontas16(l, a, z, desfaz) || fora;
    if (l.cima != nullptr)
        fora = fora16(entregue16(l.cima, l.k, f.t.ini, f.t.fim, desfaz), desfaz) || fora;
    if (l.baixo != nullptr)
        fora = fora16(entregue16(l.baixo, l.k, f.t.ini, f.t.fim, desfaz), desfaz) || fora;
    conte16(l, f.t.ini, f.t.fim, desfaz, f);
    f.fora = fora;
    return f;
}

template <class T>
SEMPRE_EM_LINHA Feito16 dispare16_corpo(const Linha16<T> &l, Trecho s, std::int32_t sinal)
{
    const bool desfaz = sinal < 0;
    switch (l.d) {
    case 1: return dispare16_por<T, 1>(l, s, desfaz);
    case 2: return dispare16_por<T, 2>(l, s, desfaz);
    case 3: return dispare16_por<T, 3>(l, s, desfaz);
    default: return dispare16_por<T, 4>(l, s, desfaz);
    }
}

} // namespace estavel16
