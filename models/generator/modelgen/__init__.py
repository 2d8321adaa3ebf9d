"""The model generators' shared library.

tokens  reads the statement notation into tokens
expr    one parser of that notation into trees, and what the generators ask
        of a tree (the slots and temporaries it reads, its value)
cpp     the C++ the trees become: expressions, statements, checked powers
        and divisions, whole chunk files
paths   where every generated file and every data table lives
blocks  reads statement files of named blocks ("block NAME" and its lines),
        each line with its place
symbolic turns trees into sympy expressions (Pelmarest's symbolic Jacobians)
data    reads data files line by line, errors naming the file and line;
        makes a stop on data one line (stops_in_one_line)
perunit Pelmarest's per-unit quotients, one definition for torn part,
        residuals and Jacobian
banner  the first line of every generated file

A generator puts this folder on its path and imports what it needs:

    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
    from modelgen import cpp, expr, paths
"""
