// The memory the machine can give: /proc/meminfo and the control group's limits.
#include "files/memory.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t SEM_LIMITE = INT64_MAX;
constexpr std::size_t CAMINHO_MAX = 4096;

struct Caminho {
    char c[CAMINHO_MAX];
};

// raiz, then the parts, joined; false when it would not fit.
bool junte(Caminho &p, const char *raiz, const char *a, const char *b = "")
{
    const int k = std::snprintf(p.c, sizeof p.c, "%s%s%s", raiz, a, b);
    return k >= 0 && static_cast<std::size_t>(k) < sizeof p.c;
}

// A field of /proc/meminfo in bytes; -1 when it is not there.
std::int64_t campo_de_meminfo(std::FILE *f, const char *nome)
{
    std::rewind(f);
    char linha[256];
    const std::size_t tam = std::strlen(nome);
    while (std::fgets(linha, sizeof linha, f) != nullptr) {
        long long kb = 0;
        if (std::strncmp(linha, nome, tam) == 0 && linha[tam] == ':' &&
            std::sscanf(linha + tam + 1, "%lld", &kb) == 1 && kb >= 0)
            return kb < SEM_LIMITE / 1024 ? kb * 1024 : SEM_LIMITE;
    }
    return -1;
}

std::int64_t memoria_da_maquina(const char *raiz)
{
    Caminho p;
    std::FILE *f = junte(p, raiz, "/proc/meminfo") ? std::fopen(p.c, "r") : nullptr;
    if (f == nullptr)
        return -1;
    std::int64_t livre = campo_de_meminfo(f, "MemAvailable");
    if (livre < 0) // kernels before 3.14
        livre = campo_de_meminfo(f, "MemFree");
    const std::int64_t troca = campo_de_meminfo(f, "SwapFree");
    std::fclose(f);
    if (livre < 0)
        return -1;
    return troca > 0 && livre < SEM_LIMITE - troca ? livre + troca : livre;
}

// The number a control group file holds ("max" is no limit); -1 when it cannot be read.
std::int64_t numero_do_arquivo(const char *dir, const char *nome)
{
    Caminho p;
    std::FILE *f = junte(p, dir, "/", nome) ? std::fopen(p.c, "r") : nullptr;
    if (f == nullptr)
        return -1;
    char texto[64] = {};
    const bool lido = std::fgets(texto, sizeof texto, f) != nullptr;
    std::fclose(f);
    long long v = -1;
    if (lido && std::strncmp(texto, "max", 3) == 0)
        return SEM_LIMITE;
    return lido && std::sscanf(texto, "%lld", &v) == 1 && v >= 0 ? v : -1;
}

// What one group's limit leaves; SEM_LIMITE when it has none. v1 writes "no limit" as a huge
// number, a page short of 2^63.
std::int64_t folga_do_grupo(const char *dir, const char *limite, const char *uso)
{
    const std::int64_t lim = numero_do_arquivo(dir, limite);
    if (lim < 0 || lim >= SEM_LIMITE / 2)
        return SEM_LIMITE;
    const std::int64_t usado = std::max<std::int64_t>(numero_do_arquivo(dir, uso), 0);
    return lim > usado ? lim - usado : 0;
}

// The least that the group at base + caminho and each of its parents up to base leave.
std::int64_t folga_da_hierarquia(const char *base, const char *caminho, const char *limite,
                                 const char *uso)
{
    Caminho dir;
    if (!junte(dir, base, caminho))
        return SEM_LIMITE;
    const std::size_t tam_base = std::strlen(base);
    std::int64_t folga = SEM_LIMITE;
    for (;;) {
        folga = std::min(folga, folga_do_grupo(dir.c, limite, uso));
        char *barra = std::strrchr(dir.c + tam_base, '/');
        if (barra == nullptr)
            return folga;
        *barra = '\0';
    }
}

// A line of /proc/self/cgroup, "ID:CONTROLLERS:PATH": whether it is the memory controller's
// (v1) or the unified hierarchy's (v2, no controllers), with its path.
bool linha_do_grupo(char *linha, bool v2, const char *&caminho)
{
    char *a = std::strchr(linha, ':');
    char *b = a != nullptr ? std::strchr(a + 1, ':') : nullptr;
    if (b == nullptr)
        return false;
    *a = '\0';
    *b = '\0';
    caminho = b + 1;
    b[1 + std::strcspn(b + 1, "\n")] = '\0';
    const char *controles = a + 1;
    if (v2)
        return std::strcmp(linha, "0") == 0 && *controles == '\0';
    for (const char *c = controles; c != nullptr; c = std::strchr(c, ',')) {
        c += *c == ',' ? 1 : 0;
        if (std::strncmp(c, "memory", 6) == 0 && (c[6] == ',' || c[6] == '\0'))
            return true;
    }
    return false;
}

// What the process's control group leaves under v2 or v1, at each level of its hierarchy.
std::int64_t folga_do_controle(const char *raiz, bool v2)
{
    Caminho p;
    std::FILE *f = junte(p, raiz, "/proc/self/cgroup") ? std::fopen(p.c, "r") : nullptr;
    if (f == nullptr)
        return SEM_LIMITE;
    char linha[CAMINHO_MAX];
    std::int64_t folga = SEM_LIMITE;
    Caminho base;
    const bool cabe = junte(base, raiz, v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory");
    while (cabe && std::fgets(linha, sizeof linha, f) != nullptr) {
        const char *caminho = nullptr;
        if (!linha_do_grupo(linha, v2, caminho))
            continue;
        const char *limite = v2 ? "memory.max" : "memory.limit_in_bytes";
        const char *uso = v2 ? "memory.current" : "memory.usage_in_bytes";
        folga = std::min(folga, folga_da_hierarquia(base.c, caminho, limite, uso));
    }
    std::fclose(f);
    return folga;
}

} // namespace

std::int64_t memoria_disponivel(const char *raiz)
{
    const std::int64_t maquina = memoria_da_maquina(raiz);
    if (maquina < 0)
        return -1;
    return std::min({maquina, folga_do_controle(raiz, true), folga_do_controle(raiz, false)});
}
