"""Where the generated files and the generators' data live, so that no
generator spells out another one's folder. Every path is absolute, taken
from this file's place in the tree (models/generator/modelgen)."""
import os

MODELS = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Oskaril: generated files in generated/ (the network Jacobian's links and
# assembly in generated/jacobian/), generators in generator/ and
# generator/jacobian/, their tables in generator/jacobian/data/.
OSKARIL = os.path.join(MODELS, "oskaril")
OSKARIL_GENERATED = os.path.join(OSKARIL, "generated")
OSKARIL_GENERATORS = os.path.join(OSKARIL, "generator")
JACOBIAN_GENERATED = os.path.join(OSKARIL_GENERATED, "jacobian")
JACOBIAN_GENERATORS = os.path.join(OSKARIL_GENERATORS, "jacobian")
JACOBIAN_DATA = os.path.join(JACOBIAN_GENERATORS, "data")

# Pelmarest: the same split.
PELMAREST = os.path.join(MODELS, "pelmarest")
PELMAREST_GENERATED = os.path.join(PELMAREST, "generated")
PELMAREST_GENERATORS = os.path.join(PELMAREST, "generator")


def oskaril_generated(name):
    """A generated file of the Oskaril model outside the Jacobian
    (oskarilnetworkequations.h, oskarilnetworkdata.cpp, ...)."""
    return os.path.join(OSKARIL_GENERATED, name)


def chunk_file(link):
    """The generated source of link `link` (1 to 75) of the Jacobian chain."""
    return os.path.join(JACOBIAN_GENERATED, "jacobianchunk%02d.cpp" % link)


def jacobian_generated(name):
    """Another generated file of the Jacobian (the assembly's files)."""
    return os.path.join(JACOBIAN_GENERATED, name)


def jacobian_data(name):
    """A data file or table of the Jacobian generators (chunks_01_18.tsv,
    forms_group28.tsv, links_19_36.txt, ...)."""
    return os.path.join(JACOBIAN_DATA, name)


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text):
    """Writes a generated file whole (a half-written file never stays)."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    partial = path + ".partial"
    with open(partial, "w") as f:
        f.write(text)
    os.replace(partial, path)
