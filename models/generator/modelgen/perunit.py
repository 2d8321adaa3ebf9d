"""Per-unit quotients of Pelmarest's two nonlinear systems, defined once
for the torn parts, the residuals and the Jacobians.

With its per-unit switch non-zero a current sum S enters a law as
S * scale * SB / (U * U) (SB a power base, U a voltage base, both
parameters), the division checked; with the switch zero as physical * S.
The Jacobians read the quotient as factor * S, the factor formed once,
with its check, in one link of the chain."""


class PerUnit:
    """switch, sb, ub: the parameter indices of the per-unit switch, the
    power base and the voltage base; scale, physical: literals as written;
    device and base: the names the messages give (transfo_24_400, U1B)."""

    def __init__(self, switch, sb, ub, scale, physical, device, base):
        self.switch, self.sb, self.ub = switch, sb, ub
        self.scale, self.physical = scale, physical
        self.device, self.base = device, base

    def base_text(self):
        return f'{self.device}.{self.base}^2'

    def numerator(self):
        """(C text, message text) of scale * SB."""
        if self.scale == '1.0':
            return f'dp[{self.sb}]', f'{self.device}.SB'
        return f'{operand(self.scale)} * dp[{self.sb}]', f'{operand(self.scale)}*{self.device}.SB'

    def factor_lines(self, name):
        """The C lines that form factors.<name>, checked."""
        num, text = self.numerator()
        square = f'dp[{self.ub}] * dp[{self.ub}]'
        return [f'    if (dp[{self.switch}] != 0.0) {{',
                f'        if ({square} == 0.0) divisionByZero("{text}", {num}, "{self.base_text()}", {square});',
                f'        factors.{name} = {num} / ({square});',
                '    } else {',
                f'        factors.{name} = {self.physical};',
                '    }']


def operand(literal):
    """A literal as a product's operand: negative ones in parentheses."""
    return f'({literal})' if literal.startswith('-') else literal
