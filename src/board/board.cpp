// The board's storage and its whole-board operations: allocation, zeroing, copying, totals.
#include "board/board.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Live dimensions clamped to the capacity, so that a bad pair can never reach outside it.
bool area_vazia(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    return !cabe(tab, m, n);
}

std::size_t bytes_da_linha(std::int32_t n)
{
    return static_cast<std::size_t>(n) * sizeof(std::int32_t);
}

#if defined(__SSE2__)
// Sixteen cells at a time: the scan runs over every row several times per instant.
constexpr std::int32_t BLOCO = 16;

bool bloco_nulo(const std::int32_t *p)
{
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12));
    __m128i x = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(x, _mm_setzero_si128())) == 0xffff;
}
#else
constexpr std::int32_t BLOCO = 8;

bool bloco_nulo(const std::int32_t *p)
{
    std::uint64_t a[4];
    std::memcpy(a, p, sizeof a);
    return (a[0] | a[1] | a[2] | a[3]) == 0;
}
#endif

} // namespace

Trecho trecho_ocupado(const std::int32_t *linha, std::int32_t n)
{
    std::int32_t ini = 0;
    while (ini + BLOCO <= n && bloco_nulo(linha + ini))
        ini += BLOCO;
    while (ini < n && linha[ini] == 0)
        ini++;
    if (ini == n)
        return {n, 0};
    std::int32_t fim = n;
    while (fim - BLOCO >= ini && bloco_nulo(linha + fim - BLOCO))
        fim -= BLOCO;
    while (linha[fim - 1] == 0)
        fim--;
    return {ini, fim};
}

void zere_matriz(Tabuleiro tab, std::int32_t m, std::int32_t n)
{
    if (area_vazia(tab, m, n))
        return;
    for (std::int32_t i = 0; i < m; i++)
        std::memset(tab[i], 0, bytes_da_linha(n));
}

void copie_matriz(const Tabuleiro &origem, Tabuleiro destino, std::int32_t m, std::int32_t n)
{
    if (area_vazia(origem, m, n) || area_vazia(destino, m, n))
        return;
    for (std::int32_t i = 0; i < m; i++)
        std::memcpy(destino[i], origem[i], bytes_da_linha(n));
}

std::int64_t total_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (area_vazia(tab, m, n))
        return 0;
    std::int64_t soma = 0;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            soma += tab[i][j];
    return soma;
}

Bloco::~Bloco()
{
    std::free(p);
}

bool reserve_bloco(Bloco &b, std::size_t bytes)
{
    if (b.p != nullptr && b.bytes >= bytes)
        return true;
    std::free(b.p);
    const std::size_t redondo = (bytes + 63) / 64 * 64;
    b.p = std::aligned_alloc(64, redondo == 0 ? 64 : redondo);
    b.bytes = b.p == nullptr ? 0 : bytes;
    return b.p != nullptr;
}

namespace {

void libere(Memoria &mem)
{
    if (mem.mapeada)
        munmap(mem.c, mem.bytes);
    else
        std::free(mem.c);
    mem.c = nullptr;
    mem.bytes = 0;
    mem.mapeada = false;
}

} // namespace

Memoria::~Memoria()
{
    libere(*this);
}

namespace {

// A large board from the kernel's zero pages, which need no pass to clear them (4096 x 4096:
// 0.009 s against 0.071 s for aligned_alloc and memset); false, with nothing taken, when
// the board is small or the pages cannot be had.
bool mapeie(Memoria &mem, std::size_t bytes)
{
    constexpr std::size_t MAPEADO_DESDE = std::size_t{1} << 20;
    if (bytes < MAPEADO_DESDE)
        return false;
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    mem.c = static_cast<std::int32_t *>(p);
    mem.bytes = bytes;
    mem.mapeada = true;
    return true;
}

} // namespace

std::size_t bytes_do_tabuleiro(std::int32_t m, std::int32_t n)
{
    return static_cast<std::size_t>(m) * static_cast<std::size_t>(passo_para(n)) *
           sizeof(std::int32_t);
}

bool aloque_tabuleiro(Memoria &mem, Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    // A little past the limit: the step's marks carry padding rows and columns.
    if (m <= 0 || n <= 0 || m > DIM_LIMITE + 16 || n > DIM_LIMITE + 16)
        return false;
    const std::size_t bytes = bytes_do_tabuleiro(m, n);
    // Kept when it is large enough: a batch of large boards allocates once.
    if (mem.c == nullptr || mem.bytes < bytes) {
        libere(mem);
        if (!mapeie(mem, bytes)) {
            // aligned_alloc wants a multiple of the alignment: every row is whole cache lines.
            mem.c = static_cast<std::int32_t *>(std::aligned_alloc(64, bytes));
            mem.bytes = mem.c == nullptr ? 0 : bytes;
            if (mem.c == nullptr)
                return false;
            std::memset(mem.c, 0, bytes);
        }
    } else {
        std::memset(mem.c, 0, bytes);
    }
    tab = Tabuleiro(mem.c, passo_para(n), m);
    return true;
}
