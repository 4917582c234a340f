// Files written whole: written nameless or under a temporary name, then published.
#include "files/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int abra_anonimo(int dir)
{
#ifdef O_TMPFILE
    // Read too: where it cannot be linked, its bytes are copied under a temporary name.
    return openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
    (void)dir;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

void nomeie_temporario(char (&nome)[64], int k)
{
    std::snprintf(nome, sizeof nome, ".areia-%ld-%d.tmp", static_cast<long>(getpid()), k);
}

// A name no frame can have, unique to this process; a stale one of the same name (a killed run
// whose pid came back) is stepped over.
int crie_temporario(int dir, char (&nome)[64])
{
    for (int k = 0; k < 100; k++) {
        nomeie_temporario(nome, k);
        int fd = openat(dir, nome, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// AT_EMPTY_PATH needs a privilege; /proc/self/fd does the same for anyone.
int ligue(int fd, int dir, const char *nome)
{
    if (linkat(fd, "", dir, nome, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
    char caminho[48];
    std::snprintf(caminho, sizeof caminho, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, caminho, dir, nome, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// The nameless file under a fresh temporary name.
int ligue_temporario(ArquivoNovo &a)
{
    int erro = EEXIST;
    for (int k = 0; k < 100 && erro == EEXIST; k++) {
        nomeie_temporario(a.temporario, k);
        erro = ligue(a.fd, a.dir, a.temporario);
    }
    if (erro != 0)
        a.temporario[0] = '\0'; // no name is this file's
    return erro;
}

int feche(int &fd)
{
    const int erro = close(fd) == 0 ? 0 : errno;
    fd = -1;
    return erro;
}

// A file already under its name is closed; if that fails, what it holds is not trusted.
int feche_publicado(ArquivoNovo &a, const char *nome)
{
    a.temporario[0] = '\0';
    if (a.fd < 0)
        return 0;
    const int erro = feche(a.fd);
    if (erro != 0)
        unlinkat(a.dir, nome, 0);
    return erro;
}

// Whether a failed link says that nameless files cannot be linked here at all (no /proc, no
// privilege), rather than that this name cannot be made.
bool sem_ligacao(int erro)
{
    return erro == ENOENT || erro == EPERM || erro == EOPNOTSUPP || erro == EINVAL;
}

// The bytes of a nameless file that cannot be linked go into a new file under the temporary
// name, closed, to be renamed as in a directory without nameless files.
int copie_para_temporario(ArquivoNovo &a)
{
    const int fd = crie_temporario(a.dir, a.temporario);
    if (fd < 0) {
        a.temporario[0] = '\0';
        return errno;
    }
    char buf[1 << 16];
    off_t pos = 0;
    int erro = 0;
    for (;;) {
        const ssize_t k = pread(a.fd, buf, sizeof buf, pos);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            erro = k < 0 ? errno : 0;
            break;
        }
        if ((erro = escreva_no_descritor(fd, buf, static_cast<std::size_t>(k))) != 0)
            break;
        pos += k;
    }
    feche(a.fd);
    a.fd = fd;
    const int erro_ao_fechar = feche(a.fd);
    return erro != 0 ? erro : erro_ao_fechar;
}

} // namespace

// Only whether a nameless file can be made: it is closed unlinked, so that nothing is left at
// any moment; whether it can be linked shows when a file is published.
ModoArquivo modo_de_arquivo(int dir)
{
    const int fd = abra_anonimo(dir);
    if (fd < 0)
        return ModoArquivo::temporario; // EOPNOTSUPP, EISDIR; a real failure shows on the frame
    close(fd);
    return ModoArquivo::anonimo;
}

int abra_arquivo(ArquivoNovo &a, int dir, ModoArquivo modo)
{
    a.dir = dir;
    a.modo = modo;
    a.temporario[0] = '\0';
    a.fd = modo == ModoArquivo::anonimo ? abra_anonimo(dir) : crie_temporario(dir, a.temporario);
    if (a.fd >= 0)
        return 0;
    const int erro = errno;
    a.temporario[0] = '\0'; // nothing was created
    return erro;
}

// The nameless file is linked onto its name when that is free (a new directory: one call
// fewer than a rename); else it gets its temporary name and, at once, its own, as link does not
// replace: only a kill between the two calls can leave it under the temporary name. It is
// closed last, since only an open file can be linked.
int publique_arquivo(ArquivoNovo &a, const char *nome)
{
    int erro = 0;
    if (a.modo == ModoArquivo::anonimo) {
        erro = ligue(a.fd, a.dir, nome);
        if (erro == 0)
            return feche_publicado(a, nome);
        erro = erro == EEXIST ? ligue_temporario(a) : erro;
        erro = sem_ligacao(erro) ? copie_para_temporario(a) : erro;
    } else {
        erro = feche(a.fd);
    }
    if (erro == 0 && renameat(a.dir, a.temporario, a.dir, nome) != 0)
        erro = errno;
    if (erro != 0) {
        descarte_arquivo(a);
        return erro;
    }
    return feche_publicado(a, nome);
}

void descarte_arquivo(ArquivoNovo &a)
{
    if (a.fd >= 0)
        feche(a.fd);
    if (a.temporario[0] != '\0')
        unlinkat(a.dir, a.temporario, 0);
    a.temporario[0] = '\0';
}

int abra_dispositivo(const char *nome)
{
    struct stat st {};
    if (lstat(nome, &st) != 0)
        return -2;
    if (S_ISLNK(st.st_mode) && (st.st_uid != geteuid() && st.st_uid != 0))
        return -2;
    if (S_ISLNK(st.st_mode) && stat(nome, &st) != 0)
        return -2;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))
        return -2;
    return open(nome, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

int abra_arquivo_novo(ArquivoNovo &a, int dir, ModoArquivo modo)
{
    const int erro = abra_arquivo(a, dir, modo);
    if (modo == ModoArquivo::anonimo && (erro == EOPNOTSUPP || erro == EISDIR))
        return abra_arquivo(a, dir, ModoArquivo::temporario);
    return erro;
}

int escreva_no_descritor(int fd, const void *dados, std::size_t tam)
{
    const auto *p = static_cast<const char *>(dados);
    while (tam > 0) {
        const ssize_t k = write(fd, p, tam);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return k < 0 ? errno : EIO;
        p += k;
        tam -= static_cast<std::size_t>(k);
    }
    return 0;
}

int grave_arquivo(int dir, ModoArquivo modo, const char *nome, const void *dados, std::size_t tam)
{
    ArquivoNovo a{};
    int erro = abra_arquivo_novo(a, dir, modo);
    if (erro != 0)
        return erro;
    erro = escreva_no_descritor(a.fd, dados, tam);
    if (erro != 0) {
        descarte_arquivo(a);
        return erro;
    }
    return publique_arquivo(a, nome);
}

int abra_diretorio_de(const char *nome, const char *&base)
{
    const char *barra = std::strrchr(nome, '/');
    base = barra != nullptr ? barra + 1 : nome;
    if (barra == nullptr)
        return AT_FDCWD;
    char dir[PATH_MAX];
    const auto tam = static_cast<std::size_t>(barra - nome);
    if (tam >= sizeof dir) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(dir, nome, tam);
    dir[tam] = '\0';
    return open(tam == 0 ? "/" : dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
