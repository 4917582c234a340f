/* The writer-only floor of a run: writes as many bytes to standard output as the run does, in
 * 128 KB writes, and creates the same frame files with the same sizes, the same way (a new
 * temporary file, then a rename onto the frame's name), computing nothing. The standard output
 * is spread evenly between the frames, as a run interleaves them.
 *   piso BYTES PLANO      PLANO: one line "NUMBER SIZE" per frame, in order
 * Frames go into the working directory. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BLOCO = 128 * 1024, QUADRO_MAX = 1 << 20 };

static char saida[BLOCO];
static char quadro[QUADRO_MAX];

static void escreva(int fd, const char *p, size_t tam)
{
    while (tam > 0) {
        ssize_t k = write(fd, p, tam);
        if (k <= 0) {
            perror("piso: write");
            exit(1);
        }
        p += k;
        tam -= (size_t)k;
    }
}

static void grave_quadro(long numero, size_t tam)
{
    char nome[32];
    char temporario[64];
    snprintf(nome, sizeof nome, "img%06ld.pgm", numero);
    snprintf(temporario, sizeof temporario, ".piso-%ld.tmp", (long)getpid());
    int fd = open(temporario, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        perror("piso: open");
        exit(1);
    }
    escreva(fd, quadro, tam);
    if (close(fd) != 0 || rename(temporario, nome) != 0) {
        perror("piso: close/rename");
        exit(1);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "uso: piso BYTES PLANO\n");
        return 2;
    }
    long long total = atoll(argv[1]);
    FILE *plano = fopen(argv[2], "r");
    if (plano == NULL) {
        perror(argv[2]);
        return 1;
    }
    long numero;
    size_t tam;
    long quadros = 0;
    while (fscanf(plano, "%ld %zu", &numero, &tam) == 2)
        quadros++;
    rewind(plano);
    memset(saida, '-', sizeof saida);
    memset(quadro, '0', sizeof quadro);
    long long devidos = 0, escritos = 0;
    for (long k = 0; fscanf(plano, "%ld %zu", &numero, &tam) == 2; k++) {
        if (tam > QUADRO_MAX)
            tam = QUADRO_MAX;
        devidos = quadros > 0 ? total * (k + 1) / quadros : total;
        for (; devidos - escritos >= BLOCO; escritos += BLOCO)
            escreva(1, saida, BLOCO);
        grave_quadro(numero, tam);
    }
    for (devidos = total; devidos - escritos > 0;) {
        size_t parte = devidos - escritos > BLOCO ? BLOCO : (size_t)(devidos - escritos);
        escreva(1, saida, parte);
        escritos += (long long)parte;
    }
    return 0;
}
